#include "platform/hosts/sound/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/hosts/sound/sound_start.h"

namespace pc {

namespace {

// A chunk's length, little-endian, at p.
uint32_t length_at(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void set_length_at(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The chunks after the RIFF header ("RIFF", its length, "WAVE"; SDL also
// takes a file that begins at "WAVE") that claim more than the bytes left
// are given the bytes left.
void cut_chunks_to_the_end(std::vector<uint8_t>& bytes) {
    size_t at = bytes.size() >= 4 && std::memcmp(bytes.data(), "WAVE", 4) == 0 ? 4 : 12;
    while (at + 8 <= bytes.size()) {
        size_t left = bytes.size() - (at + 8);
        uint32_t length = length_at(&bytes[at + 4]);
        if (length > left) {
            length = uint32_t(left);
            set_length_at(&bytes[at + 4], length);
        }
        at += 8 + size_t(length) + (length & 1);  // chunks are padded to even lengths
    }
}

// SDL's reading of the bytes (taken as they are, apart from the chunks'
// lengths).
bool read_bytes(std::vector<uint8_t> bytes, SDL_AudioSpec& format, Uint8*& buf, Uint32& len,
                std::string& error) {
    if (bytes.size() > size_t(INT32_MAX)) {
        error = "the WAV file is too large";
        return false;
    }
    cut_chunks_to_the_end(bytes);
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &format, &buf,
                        &len)) {
        error = SDL_GetError();
        if (error.empty()) error = "not a WAV file that can be read";
        return false;
    }
    return true;
}

// A regular file is read whole, into `bytes`; anything else SDL reads
// itself (its reading of a WAV file seeks, which a pipe or a device
// refuses).
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, bool& regular,
               std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular) {
        if (fd >= 0) close(fd);
        return true;
    }
    bytes.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    bool ok = got == bytes.size();
    if (!ok) error = "cannot read " + path + ": " + (errno ? std::strerror(errno) : "cut short");
    close(fd);
    return ok;
}

bool read_path(const std::string& path, SDL_AudioSpec& format, Uint8*& buf, Uint32& len,
               std::string& error) {
    std::vector<uint8_t> bytes;
    bool regular = false;
    if (!read_file(path, bytes, regular, error)) return false;
    if (regular) return read_bytes(std::move(bytes), format, buf, len, error);
    if (!SDL_LoadWAV(path.c_str(), &format, &buf, &len)) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

// The samples SDL read, converted; they are let go.
bool convert(const SDL_AudioSpec& wav_format, Uint8* buf, Uint32 len, int rate,
             std::vector<uint8_t>& out, std::string& error) {
    if (len == 0 || !buf) {
        SDL_FreeWAV(buf);
        error = "the WAV file has no samples";
        return false;
    }
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq,
                                  AUDIO_U8, 1, rate);
    bool ok = built >= 0;
    if (ok) {
        std::vector<uint8_t> work(size_t(len) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
        std::memcpy(work.data(), buf, len);
        cvt.buf = work.data();
        cvt.len = int(len);
        ok = built == 0 || SDL_ConvertAudio(&cvt) == 0;
        if (ok) {
            work.resize(size_t(built == 0 ? int(len) : cvt.len_cvt));
            out = std::move(work);
        }
    }
    SDL_FreeWAV(buf);
    if (!ok) error = SDL_GetError();
    if (ok && out.empty()) {
        error = "the WAV file has no samples";
        return false;
    }
    return ok;
}

}  // namespace

bool load_wav_u8_mono(const std::string& path, int rate, std::vector<uint8_t>& out,
                      std::string& error) {
    SDL_AudioSpec format{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    return read_path(path, format, buf, len, error) && convert(format, buf, len, rate, out, error);
}

bool decode_wav_u8_mono(const uint8_t* data, size_t size, int rate, std::vector<uint8_t>& out,
                        std::string& error) {
    SDL_AudioSpec format{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    return read_bytes(std::vector<uint8_t>(data, data + size), format, buf, len, error) &&
           convert(format, buf, len, rate, out, error);
}

bool read_wav_samples(const std::string& path, SDL_AudioSpec& format, Uint8*& buf, Uint32& len,
                      std::string& error) {
    return read_path(path, format, buf, len, error);
}

bool load_sound_file(SoundSource& file, std::string& error) {
    return load_wav_u8_mono(file.name, kDspInputRate, file.samples, error);
}

}  // namespace pc
