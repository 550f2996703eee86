// SPDX-License-Identifier: MIT
#pragma once
// The core's options, as the frontend's menu shows them: the program, each
// program's arguments (from its arguments.txt: ranges, defaults, labels,
// choices and switches) in a category of its own, and the sound input.

#include <libretro.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/hosts/libretro/core_programs.h"

namespace pc::retro {

// The option's current value by key; nullptr when the frontend has none.
using OptionValue = std::function<const char*(const std::string& key)>;

extern const char* const kProgramKey;
extern const char* const kSoundKey;

class CoreOptions {
  public:
    // `wavs`: the WAV files the frontend's system folder offers, by name.
    explicit CoreOptions(const std::vector<std::string>& wavs);

    // For RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, and for frontends that take
    // only the plain list (SET_VARIABLES).
    const retro_core_options_v2* v2() const { return &options_; }
    const retro_variable* variables() const { return variables_.data(); }

    // The key of a program's argument or switch option.
    static std::string key_for(const CoreProgram& p, const char* name);

  private:
    const char* keep(std::string s);
    void add(const char* key, const char* desc, const char* info, const char* category,
             const std::vector<std::pair<std::string, std::string>>& values,
             const std::string& default_value);

    std::deque<std::string> strings_;
    std::vector<retro_core_option_v2_category> categories_;
    std::vector<retro_core_option_v2_definition> definitions_;
    std::vector<retro_variable> variables_;
    retro_core_options_v2 options_{};
};

// The values an argument's option offers: every value of a short range,
// else a spread of round numbers; low, high and the default always.
std::vector<int> argument_values(const ProgramArgument& a);

// The program's command line as the options set it: the numbers up to the
// last one that differs from its default, then the switches that are on
// (the help switch alone, as the programs take it).
std::vector<std::string> words_from_options(const CoreProgram& p, const OptionValue& value);

// The --audio-in value for the sound option's value; `system_dir` is where
// the WAV files are.
std::string audio_in_for(const std::string& option, const std::string& system_dir);

}  // namespace pc::retro
