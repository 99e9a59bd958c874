#pragma once

// The system's headers, after the layer's: their macros take some of its
// names (the character sets', among others).
#include "Graphics.h"
#include "TFont.h"
#include "TObject.h"

#include <windows.h>
