# SPDX-License-Identifier: MIT
# Sourced after host_begin: the build installed into a scratch root
# ($root, the core in $core) and a RetroArch configuration of its own in
# $tmp/retroarch.cfg (software OpenGL, no sound, no joypad, a window, the
# rgui menu, nothing saved; $tmp/home and $tmp/system beside it), to which
# the caller adds its own lines.
#
#   retroarch_setup BUILD_DIR
retroarch_setup() {
    root="$tmp/root"
    DESTDIR="$root" cmake --install "$1" --prefix /usr >/dev/null
    core="$(find "$root/usr/lib" -name mode13_libretro.so | head -1)"
    mkdir -p "$tmp/home" "$tmp/system"
    cat >"$tmp/retroarch.cfg" <<CFG
video_driver = "gl"
audio_driver = "null"
input_driver = "x"
joypad_driver = "null"
config_save_on_exit = "false"
video_fullscreen = "false"
video_vsync = "false"
pause_nonactive = "false"
menu_driver = "rgui"
system_directory = "$tmp/system"
libretro_info_path = "$root/usr/share/libretro/info"
CFG
}
