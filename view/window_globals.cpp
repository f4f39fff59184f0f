// Definitions of the main window's values shared by start-up and painting.
#include "view/window_globals.h"

#include <algorithm>
#include <iterator>

#define DEFINE_VIEW_GLOBAL(type, name) type name = {};
#define DEFINE_VIEW_ARRAY(type, name, n) type name[n] = {};
VIEW_GLOBALS(DEFINE_VIEW_GLOBAL, DEFINE_VIEW_ARRAY)

void ResetViewGlobals()
{
#define RESET_VIEW_GLOBAL(type, name) name = type{};
#define RESET_VIEW_ARRAY(type, name, n) std::fill(std::begin(name), std::end(name), type{});
    VIEW_GLOBALS(RESET_VIEW_GLOBAL, RESET_VIEW_ARRAY)
}
