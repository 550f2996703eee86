#pragma once
// What the frontend plays, frame by frame: the run's sound track (the PC
// speaker's square wave and a WAV input played aloud, 44100 Hz stereo,
// sample n at virtual time n / 44100 s; platform/output/sound_track.h) read
// in order, one refresh of the 70 Hz VGA at a time, so that the sound keeps
// step with the picture.
//
// The track is the core's own, fed here: the speaker's tones as the host
// hears them (a tone still sounding from the machine's speaker, a tone
// that ended from Host::tone) and the checked WAV input's samples.

#include <cstdint>
#include <vector>

#include "platform/hosts/sound/sound_source.h"
#include "platform/output/sound_track.h"

namespace pc::retro {

constexpr int kSoundRate = SoundTrack::kRate;
// A refresh of the 70 Hz VGA in samples of the sound.
constexpr int kSamplesPerRetrace = kSoundRate / 70;

class FrameSound {
  public:
    // `source`: the run's checked sound input; a WAV file's samples are
    // played aloud from virtual time 0.
    explicit FrameSound(const SoundSource& source);

    // The speaker sounded hz for ms of virtual time, ending now.
    void tone(uint32_t hz, double ms);
    // The next refresh's kSamplesPerRetrace samples, left and right
    // interleaved.
    void next(int16_t* stereo);

  private:
    SoundTrack track_;
    SoundCursor cursor_{track_};
    bool open_ = false;  // the speaker's tone sounding is on the track
    std::vector<int16_t> read_;
};

}  // namespace pc::retro
