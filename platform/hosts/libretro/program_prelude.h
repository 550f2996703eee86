// SPDX-License-Identifier: MIT
#pragma once
// What the programs include from outside their own directories, included
// once at file scope before a program's code is compiled inside its
// namespace (program_unit.cpp.in): the standard library and the toolkit
// stay where they belong, only the program's own names move.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "platform/pc.h"
#include "toolkit/console.h"
#include "toolkit/display.h"
#include "toolkit/dsp.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "toolkit/services.h"
#include "toolkit/sized_font.h"
