#pragma once
// The picture in the terminal itself: the frame in half blocks (see
// term_picture.h), keys and mouse from the terminal.
#include "platform/hosts/term_picture.h"
