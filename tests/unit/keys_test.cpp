// SPDX-License-Identifier: MIT
// The key rules every host shares (platform/hosts/keys.h) and the window's
// table on top of them: SDL's key and text events as a user makes them, to
// the BIOS key word the program reads or the machine key the host carries
// out.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/bios_keys.h"
#include "platform/hosts/keys.h"
#include "platform/hosts/window/sdl_keys.h"

namespace {

using pc::keys::Action;
namespace bk = pc::bios_key;

// Feeds made-up key presses to the translation and compares the outcome with a wanted action and
// key word. The first test calls the shared rules directly, once with the machine keys carried out
// and once without; the other two go through SDL key and text events. A character without Ctrl or
// Alt is expected from the text event alone, so that the two event paths together type it once.
// Only the text test touches shared state, SDL's modifier state, which it puts back at the end.
struct Want {
    Action action;
    // A BIOS key word has the scan code in the high byte and the character in the low byte: Enter,
    // 0x1C0D, is scan code 0x1C with character 0x0D. The default of 0 lets a case name an action
    // alone and still require that no word comes with it.
    uint16_t word = 0;
};

// The action goes through int because std::to_string does not take a scoped enum, and a failed
// check should print readable numbers.
std::string show(const pc::keys::Translation& t) {
    return "action " + std::to_string(int(t.action)) + " word " + std::to_string(t.word);
}

TEST(KeyRules, EachPressForAHostWithAndWithoutTheMachineKeys) {
    // The two hosts at the extremes: one carries out all four groups of machine keys, the other
    // carries out none and passes on those that have a key word.
    constexpr pc::keys::MachineKeys kAll{true, true, true, true}, kNone{};
    // Repeat comes before shift among the defaulted arguments, so a case with Shift has to spell
    // out repeat as well.
    auto press = [](pc::keys::PcKey key, char32_t label, char32_t text, bool ctrl, bool alt,
                    bool repeat = false, bool shift = false) {
        pc::keys::KeyPress p;
        p.key = key;
        p.label = label;
        p.text = text;
        p.ctrl = ctrl;
        p.alt = alt;
        p.repeat = repeat;
        p.shift = shift;
        return p;
    };
    // Label is what the key is called and text is what it typed. Ctrl and Alt cases are decided by
    // the label: Ctrl+c gives 3 and Ctrl+Z gives 26, the letter's place in the alphabet, whatever
    // its case. Plain typing is decided by the text, so the label 'a' with no text gives no key.
    struct Case {
        const char* what;
        pc::keys::KeyPress press;
        // The pair differs where a machine key is involved. A held F11 gives None under the first,
        // so that the screen does not flip on each repeat, but stays an ordinary repeating key,
        // 0x8500, under the second. Pause has no key word to fall back on and gives None there.
        Want all, none;  // with every machine key carried out, with none
    } cases[] = {
        {"F11", press(bk::kF11, 0, 0, false, false), {Action::FullScreen}, {Action::Key, 0x8500}},
        {"Alt+Enter",
         press(bk::kEnter, 0, 0, false, true),
         {Action::FullScreen},
         {Action::Key, 0x1C0D}},
        {"Enter",
         press(bk::kEnter, 0, 0, false, false),
         {Action::Key, 0x1C0D},
         {Action::Key, 0x1C0D}},
        {"F12", press(bk::kF12, 0, 0, false, false), {Action::Screenshot}, {Action::Key, 0x8600}},
        {"Shift+F12",
         press(bk::kF12, 0, 0, false, false, false, true),
         {Action::Record},
         {Action::Key, 0x8600}},
        {"Shift+F12 held",
         press(bk::kF12, 0, 0, false, false, true, true),
         {Action::None},
         {Action::Key, 0x8600}},
        {"Pause", press(pc::keys::kPause, 0, 0, false, false), {Action::Pause}, {Action::None}},
        {"F1 is the machine's to see",
         press(bk::function_key(1), 0, 0, false, false),
         {Action::Key, 0x3B00},
         {Action::Key, 0x3B00}},
        {"F11 held",
         press(bk::kF11, 0, 0, false, false, true),
         {Action::None},
         {Action::Key, 0x8500}},
        {"Pause held",
         press(pc::keys::kPause, 0, 0, false, false, true),
         {Action::None},
         {Action::None}},
        {"Up held repeats",
         press(bk::kUp, 0, 0, false, false, true),
         {Action::Key, 0x4800},
         {Action::Key, 0x4800}},
        {"Ctrl+Up",
         press(bk::kUp, 0, 0, true, false),
         {Action::Key, 0x4800},
         {Action::Key, 0x4800}},
        {"Ctrl+c", press({}, 'c', 'c', true, false), {Action::Key, 3}, {Action::Key, 3}},
        {"Ctrl+Z", press({}, 'Z', 'Z', true, false), {Action::Key, 26}, {Action::Key, 26}},
        {"Ctrl+1 types nothing", press({}, '1', '1', true, false), {Action::None}, {Action::None}},
        {"Alt+x", press({}, 'x', 'x', false, true), {Action::Key, 0x2D00}, {Action::Key, 0x2D00}},
        {"Alt+1", press({}, '1', '1', false, true), {Action::Key, 0x7800}, {Action::Key, 0x7800}},
        {"Alt before Ctrl",
         press({}, 'x', 'x', true, true),
         {Action::Key, 0x2D00},
         {Action::Key, 0x2D00}},
        {"Alt+'+' types nothing", press({}, '+', '+', false, true), {Action::None}, {Action::None}},
        {"typed '+'", press({}, 0, '+', false, false), {Action::Key, '+'}, {Action::Key, '+'}},
        {"typed space",
         press({}, 0, ' ', false, false),
         {Action::Key, 0x3920},
         {Action::Key, 0x3920}},
        {"typed e acute",
         press({}, 0, U'\u00E9', false, false),
         {Action::Key, 0x82},
         {Action::Key, 0x82}},
        {"typed euro: no key",
         press({}, 0, U'\u20AC', false, false),
         {Action::None},
         {Action::None}},
        {"a key whose typing comes apart",
         press({}, 'a', 0, false, false),
         {Action::None},
         {Action::None}},
    };
    for (const Case& c : cases) {
        // The same press goes through both settings; F12, for instance, comes back as Screenshot
        // here and as the word 0x8600 from the next call.
        pc::keys::Translation all = pc::keys::translate(c.press, kAll);
        pc::keys::Translation none = pc::keys::translate(c.press, kNone);
        EXPECT_EQ(all.action, c.all.action) << c.what << ": " << show(all);
        EXPECT_EQ(all.word, c.all.word) << c.what << ": " << show(all);
        EXPECT_EQ(none.action, c.none.action) << c.what << " (no machine keys): " << show(none);
        EXPECT_EQ(none.word, c.none.word) << c.what << " (no machine keys): " << show(none);
    }
}

TEST(WindowKeys, KeyDownEventsThroughTheTable) {
    struct Case {
        // The key's symbol under the current layout, not its place on the keyboard; the main Enter
        // and the keypad's are separate symbols that must give the same word.
        SDL_Keycode sym;
        Uint16 mod;
        bool repeat;
        Want want;
    } cases[] = {
        {SDLK_ESCAPE, 0, false, {Action::Key, 0x011B}},
        {SDLK_RETURN, 0, false, {Action::Key, 0x1C0D}},
        {SDLK_KP_ENTER, 0, false, {Action::Key, 0x1C0D}},
        {SDLK_BACKSPACE, 0, false, {Action::Key, 0x0E08}},
        {SDLK_TAB, KMOD_LSHIFT, false, {Action::Key, 0x0F09}},
        {SDLK_UP, 0, true, {Action::Key, 0x4800}},
        {SDLK_LEFT, KMOD_LCTRL, false, {Action::Key, 0x4B00}},
        {SDLK_PAGEDOWN, 0, false, {Action::Key, 0x5100}},
        {SDLK_DELETE, 0, false, {Action::Key, 0x5300}},
        {SDLK_F1, 0, false, {Action::Key, 0x3B00}},
        {SDLK_F10, 0, false, {Action::Key, 0x4400}},
        {SDLK_F11, 0, false, {Action::FullScreen}},
        {SDLK_F11, 0, true, {Action::None}},
        {SDLK_RETURN, KMOD_LALT, false, {Action::FullScreen}},
        {SDLK_F12, 0, false, {Action::Screenshot}},
        {SDLK_F12, KMOD_LSHIFT, false, {Action::Record}},
        {SDLK_F12, KMOD_RSHIFT, true, {Action::None}},
        {SDLK_PAUSE, 0, false, {Action::Pause}},
        {SDLK_PAUSE, 0, true, {Action::None}},
        {SDLK_a, KMOD_LCTRL, false, {Action::Key, 1}},
        {SDLK_z, KMOD_RCTRL, true, {Action::Key, 26}},
        {SDLK_x, KMOD_RALT, false, {Action::Key, 0x2D00}},
        {SDLK_0, KMOD_LALT, false, {Action::Key, 0x8100}},
        // Keys that type: their character comes as a text event.
        {SDLK_a, 0, false, {Action::None}},
        {SDLK_SPACE, 0, false, {Action::None}},
        {SDLK_EQUALS, KMOD_LSHIFT, false, {Action::None}},
        {SDLK_LSHIFT, KMOD_LSHIFT, false, {Action::None}},
        {SDLK_CAPSLOCK, 0, false, {Action::None}},
    };
    for (const Case& c : cases) {
        // Zeroing the event first leaves the fields that are not set below, such as the scan code
        // and the window, at 0.
        SDL_KeyboardEvent e{};
        e.type = SDL_KEYDOWN;
        e.state = SDL_PRESSED;
        e.repeat = c.repeat;
        e.keysym.sym = c.sym;
        e.keysym.mod = c.mod;
        pc::keys::Translation t = pc::translate_key(e);
        // The name is copied into a string at once, because SDL keeps its returned text valid only
        // until the next call.
        std::string what = std::string(SDL_GetKeyName(c.sym)) + " mod " + std::to_string(c.mod) +
                           (c.repeat ? " held" : "");
        EXPECT_EQ(t.action, c.want.action) << what << ": " << show(t);
        EXPECT_EQ(t.word, c.want.word) << what << ": " << show(t);
    }
}

TEST(WindowKeys, TextEventsTypeEachCharacterUnlessAltOrCtrlIsHeld) {
    struct Case {
        const char* utf8;
        // A text event has no modifier field of its own, so the held keys have to reach the
        // translation through SDL's global modifier state.
        SDL_Keymod mods;
        // The words expected in typing order; an empty list means the event must type nothing.
        std::vector<uint16_t> words;
    } cases[] = {
        {"+", KMOD_LSHIFT, {'+'}},
        {"a\xC3\xA9 ", KMOD_NONE, {'a', 0x82, 0x3920}},  // a, e acute, space
        {"\xE2\x82\xAC!", KMOD_NONE, {'!'}},             // the euro has no key
        {"x", KMOD_LALT, {}},                            // Alt+x came as its key
        {"1", KMOD_LCTRL, {}},
    };
    for (const Case& c : cases) {
        SDL_TextInputEvent e{};
        e.type = SDL_TEXTINPUT;
        // The event holds its text in a fixed array; this copy stops at the array's size and ends
        // it with a zero.
        SDL_strlcpy(e.text, c.utf8, sizeof e.text);
        // This must come before the translation, which is expected to see Alt or Ctrl as held.
        SDL_SetModState(c.mods);
        std::vector<uint16_t> got;
        // One event can carry several characters: the four bytes of "a\xC3\xA9 " must produce
        // three words.
        pc::translate_text(e, [&](const pc::keys::Translation& t) {
            // Other actions are not collected, so a character without a key, like the euro, may be
            // reported as None or skipped altogether.
            if (t.action == Action::Key) got.push_back(t.word);
        });
        EXPECT_EQ(got, c.words) << c.utf8 << " mods " << int(c.mods);
    }
    // The modifier state belongs to the whole process; left at Ctrl from the last case, it would
    // leak into whatever runs next.
    SDL_SetModState(KMOD_NONE);
}

}  // namespace
