// SPDX-License-Identifier: MIT
#include "platform/hosts/libretro/core_options.h"

#include <algorithm>
#include <cstring>

namespace pc::retro {

// Builds the option menu a libretro frontend shows, and turns the values chosen there back into a
// program's words and sound source. The constructor walks the program table and passes each option
// to add(), which records it both as a version 2 definition and as a plain variable. These structs
// hold bare pointers, so text built at run time goes through keep() and lives as long as the
// object. words_from_options() and audio_in_for() later rely on the same keys and prefixes.
const char* const kProgramKey = "mode13_program";
const char* const kSoundKey = "mode13_sound_input";

namespace {

// A sound option's value for a WAV file of the system folder.
constexpr const char* kWavPrefix = "wav:";
// The folder of the system folder the WAV files are in.
constexpr const char* kWavFolder = "/mode13/";

bool is_help(const ProgramSwitch& s) {
    return std::strcmp(s.text, "/?") == 0;
}

}  // namespace

std::string CoreOptions::key_for(const CoreProgram& p, const char* name) {
    return std::string("mode13_") + p.name + "_" + name;
}

// Relies on the deque: push_back leaves earlier strings where they are, so their c_str() pointers
// stay good. A growing vector would move them and leave pointers to short strings dangling.
const char* CoreOptions::keep(std::string s) {
    strings_.push_back(std::move(s));
    return strings_.back().c_str();
}

// Stores key, desc, info and category uncopied, so callers pass literals or text from keep().
void CoreOptions::add(const char* key, const char* desc, const char* info, const char* category,
                      const std::vector<std::pair<std::string, std::string>>& values,
                      const std::string& default_value) {
    retro_core_option_v2_definition d{};
    d.key = key;
    d.desc = desc;
    d.info = info;
    d.category_key = category;
    // The last slot stays zeroed to end the list. Values past the limit drop out of both forms, as
    // the tail of a very long WAV list would.
    size_t n = std::min(values.size(), size_t(RETRO_NUM_CORE_OPTION_VALUES_MAX - 1));
    // The plain form takes its first value as the default, so that goes in front and the loop
    // skips it: "Sound input; silence|sine:110|sine:220" and so on.
    std::string plain = std::string(desc) + "; " + default_value;
    for (size_t i = 0; i < n; ++i) {
        d.values[i].value = keep(values[i].first);
        d.values[i].label = values[i].second.empty() ? nullptr : keep(values[i].second);
        if (values[i].first != default_value) plain += "|" + values[i].first;
    }
    d.default_value = keep(default_value);
    definitions_.push_back(d);
    variables_.push_back({key, keep(plain)});
}

CoreOptions::CoreOptions(const std::vector<std::string>& wavs) {
    categories_.push_back({"program", "Program", "Which of the ten programs runs"});
    categories_.push_back({"sound", "Sound input", "What the sound card hears"});
    std::vector<std::pair<std::string, std::string>> programs;
    for (const CoreProgram* p = kCorePrograms; p->name; ++p) programs.push_back({p->name, ""});
    add(kProgramKey, "Program",
        "The program that runs when the core starts without content; "
        "changing it starts that one",
        "program", programs, kCorePrograms[0].name);

    for (const CoreProgram* p = kCorePrograms; p->name; ++p) {
        if (!p->arguments[0].name && !p->switches[0].name) continue;
        const char* category = keep(p->name);
        categories_.push_back(
            {category, category,
             keep(std::string("The arguments ") + p->name + " starts with (without content)")});
        for (const ProgramArgument* a = p->arguments; a->name; ++a) {
            std::vector<std::pair<std::string, std::string>> values;
            for (int v : argument_values(*a)) {
                std::string label;
                // A value without a matching choice keeps an empty label, which add() turns into
                // nullptr so that the bare number shows.
                for (const ArgumentChoice* c = p->choices; c->argument; ++c)
                    if (std::strcmp(c->argument, a->name) == 0 && c->value == v)
                        label = std::to_string(v) + ": " + c->label;
                values.push_back({std::to_string(v), label});
            }
            add(keep(key_for(*p, a->name)), keep(std::string(p->name) + ": " + a->label),
                keep(std::string(a->label) + " (" + std::to_string(a->low) + ".." +
                     std::to_string(a->high) + ")"),
                category, values, a->fallback);
        }
        for (const ProgramSwitch* s = p->switches; s->name; ++s) {
            add(keep(key_for(*p, s->name)), keep(std::string(p->name) + ": " + s->label),
                keep(std::string("The switch ") + s->text), category,
                {{"off", "Off"}, {"on", "On"}}, "off");
        }
    }

    std::vector<std::pair<std::string, std::string>> sounds = {
        {"silence", "Silence"},           {"sine:110", "A sine of 110 Hz"},
        {"sine:220", "A sine of 220 Hz"}, {"sine:440", "A sine of 440 Hz"},
        {"sine:880", "A sine of 880 Hz"},
    };
    for (const std::string& w : wavs)
        sounds.push_back({kWavPrefix + w, w + " (system folder, mode13/)"});
    add(kSoundKey, "Sound input",
        "What glowbugs and cinders hear: silence, a sine, or a WAV file from the frontend's "
        "system folder (mode13/NAME.wav), played aloud too",
        "sound", sounds, "silence");

    // Null entries end the arrays. The data() pointers are taken only after them, since a
    // push_back may move a vector's storage.
    categories_.push_back({nullptr, nullptr, nullptr});
    definitions_.push_back({});
    variables_.push_back({nullptr, nullptr});
    options_.categories = categories_.data();
    options_.definitions = definitions_.data();
}

std::vector<int> argument_values(const ProgramArgument& a) {
    int fallback = std::atoi(a.fallback);
    std::vector<int> values;
    // 0..99 lists all 100 values; 0..100 already takes the spread.
    if (a.high - a.low < 100) {
        for (int v = a.low; v <= a.high; ++v) values.push_back(v);
        return values;
    }
    // For 0..1000 with default 250 this gains 1 to 6, 8, 10, 20 and so on up to 800. A default
    // that is also an end or a round number comes twice; unique() drops only neighbours, hence the
    // sort.
    values = {a.low, a.high, fallback};
    for (int scale = 1; scale <= 100000; scale *= 10)
        for (int m : {1, 2, 3, 4, 5, 6, 8}) {
            int v = m * scale;
            if (v > a.low && v < a.high) values.push_back(v);
        }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

std::vector<std::string> words_from_options(const CoreProgram& p, const OptionValue& value) {
    for (const ProgramSwitch* s = p.switches; s->name; ++s) {
        const char* v = value(CoreOptions::key_for(p, s->name));
        if (is_help(*s) && v && std::strcmp(v, "on") == 0) return {s->text};
    }
    std::vector<std::string> words;
    // Arguments go by position, so a default before a changed value must still be written.
    // Defaults 10, 20, 30 with options 10, 25, 30 leave last at 2 and give 10 and 25; with nothing
    // changed, no numbers are passed.
    size_t last = 0;
    for (size_t i = 0; p.arguments[i].name; ++i) {
        const char* v = value(CoreOptions::key_for(p, p.arguments[i].name));
        words.push_back(v ? v : p.arguments[i].fallback);
        if (words.back() != p.arguments[i].fallback) last = i + 1;
    }
    // Must precede the switches, or it would cut them off too.
    words.resize(last);
    for (const ProgramSwitch* s = p.switches; s->name; ++s) {
        const char* v = value(CoreOptions::key_for(p, s->name));
        if (!is_help(*s) && v && std::strcmp(v, "on") == 0) words.push_back(s->text);
    }
    return words;
}

// "wav:a.wav" with system folder /sys gives /sys/mode13/a.wav. A value with neither prefix, an
// empty one included, means silence.
std::string audio_in_for(const std::string& option, const std::string& system_dir) {
    if (option.rfind(kWavPrefix, 0) == 0)
        return system_dir + kWavFolder + option.substr(std::strlen(kWavPrefix));
    if (option.rfind("sine:", 0) == 0) return option;
    return "silence";
}

}  // namespace pc::retro
