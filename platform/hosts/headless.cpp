// SPDX-License-Identifier: MIT
// The headless host: the machine runs on virtual time alone, as fast as it
// can; what a user would see is taken from the machine by snapshots,
// recordings and the end-of-run dumps.

#include "platform/hosts/host.h"

#include "platform/hosts/sound/sound_source.h"

namespace pc {

namespace {

class HeadlessHost : public Host {
  public:
    bool live() const override { return false; }
    bool enter_graphics(std::string&) override { return true; }
    void leave_graphics() override {}
    void present(const Frame&) override {}
    void pump(InputSink&, bool) override {}
    void sleep(double) override {}
    void idle(double) override {}
    bool input_ended() const override { return true; }
    void tone(uint32_t, double) override {}
    std::unique_ptr<SoundInput> open_sound_input(const SoundSource& source) override {
        return make_sound_input(source, nullptr);
    }
    void shutdown() override {}
};

}  // namespace

std::unique_ptr<Host> make_headless_host() {
    return std::make_unique<HeadlessHost>();
}

}  // namespace pc
