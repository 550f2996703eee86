// SPDX-License-Identifier: MIT
// Cutting what a terminal sends into characters and escape sequences
// (escape_scanner.h).

#include "platform/hosts/term/escape_scanner.h"

#include "platform/devices/cp437.h"

namespace pc {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';

bool is_final(char c) {
    return uint8_t(c) >= 0x40 && uint8_t(c) <= 0x7E;
}

}  // namespace

// `at` must lie below b.size(), since b[at] is read unchecked. Each token takes at least one byte,
// so a caller stepping by `length` moves on.
EscapeToken scan_escape(std::string_view b, size_t at, size_t limit) {
    EscapeToken t;
    const size_t n = b.size();
    if (b[at] != kEsc) {
        t.length = utf8_decode(b.data() + at, n - at, t.ch);
        // A length of 0 is taken as a character whose bytes have not all arrived, so the token
        // covers the rest and is marked incomplete.
        if (t.length == 0) {
            t.complete = false;
            t.length = n - at;
        }
        return t;
    }
    // An Esc always begins a token of its own: no sequence runs over one
    // (but for the Esc of a string's terminator).
    if (at + 1 >= n || b[at + 1] == kEsc) {
        t.kind = EscapeToken::Esc;
        // As the last byte, Esc may still turn out to begin a sequence, so it is complete only
        // when another Esc follows.
        t.complete = at + 1 < n;
        t.length = 1;
        return t;
    }
    const char intro = b[at + 1];
    if (intro == '[') {
        t.kind = EscapeToken::Csi;
        size_t j = at + 2;
        while (j < n && !is_final(b[j])) {
            // An Esc inside ends the noise just before itself: Esc [ 1 2 Esc gives a length of 4,
            // and the next scan starts at the second Esc.
            if (j - at >= limit || b[j] == kEsc) {
                t.kind = EscapeToken::Noise;
                t.length = j - at;
                return t;
            }
            ++j;
        }
        if (j >= n) {
            // The kind stays Csi, by which answer_under_way knows to allow more time.
            t.complete = false;
            t.length = n - at;
            return t;
        }
        t.final = b[j];
        t.length = j - at + 1;
        t.params = b.substr(at + 2, j - at - 2);
        // Esc [ ? 6 2 ; 4 c gives prefix '?', params "62;4", final 'c' and length 8.
        if (!t.params.empty() && t.params[0] >= '<' && t.params[0] <= '?') {
            t.prefix = t.params[0];
            t.params.remove_prefix(1);
        }
        return t;
    }
    if (intro == 'O') {
        if (at + 2 >= n) {
            t.kind = EscapeToken::Ss3;
            t.complete = false;
            t.length = n - at;
            return t;
        }
        // Esc O Esc falls through to an EscByte of two bytes, leaving the second Esc to the next
        // token.
        if (b[at + 2] != kEsc) {
            t.kind = EscapeToken::Ss3;
            t.final = b[at + 2];
            t.length = 3;
            return t;
        }
    }
    if (intro == '_' || intro == 'P' || intro == ']') {
        size_t j = at + 2;
        while (j < n && b[j] != kBel && b[j] != kEsc) ++j;
        // An Esc at the very end may be the first half of the terminator, so the string waits for
        // one more byte.
        if (j >= n || (b[j] == kEsc && j + 1 >= n)) {
            t.kind = EscapeToken::String;
            t.intro = intro;
            t.complete = false;
            t.length = n - at;
            return t;
        }
        // b[j + 1] is in range here: an Esc with nothing after it has already returned.
        if (b[j] == kBel || b[j + 1] == '\\') {
            t.kind = EscapeToken::String;
            t.intro = intro;
            t.params = b.substr(at + 2, j - at - 2);
            t.length = j - at + (b[j] == kBel ? 1 : 2);
            return t;
        }
        // Cut short by an Esc that is no terminator: no string at all, but
        // the caller may know what a cut one means.
        t.cut = j - at;
    }
    t.kind = EscapeToken::EscByte;
    t.ch = uint8_t(intro);
    t.length = 2;
    return t;
}

bool csi_numbers(std::string_view params, std::vector<int>& out) {
    out.clear();
    bool plain = true;
    size_t k = 0;
    for (;;) {
        size_t e = params.find(';', k);
        if (e == std::string_view::npos) e = params.size();
        int v = 0;
        size_t d = k;
        // Digits past the ninth are skipped but still passed over, so v stays at most 999999999
        // and fits an int.
        for (; d < e && params[d] >= '0' && params[d] <= '9'; ++d)
            if (v < 100000000) v = v * 10 + (params[d] - '0');
        plain = plain && d == e;
        out.push_back(v);
        if (e == params.size()) return plain;
        k = e + 1;
    }
}

}  // namespace pc
