// The style vocabulary, interned in this one unit: nothing here may be read during another
// unit's static initialisation.
#include "vwl/StyleProperties.h"

#include <cstring>

namespace Vel::VWL
{

namespace
{
// Turns each name of the style vocabulary into one symbol, built during static initialisation and
// compared by its readers instead of text. Property names come first, then the words that appear
// as values, then the table of margin names. Some of these names are not only read from sheets:
// StyleSheet.cpp also stores the results of folding, such as the finished font and pictures, under
// them. The definitions run from top to bottom, so a new one may use only those above it.
vel::symbol persistent(const char* pszText)
{
    // The length leaves out the closing NUL. The persistent-memory flag fits because the callers
    // in this file pass string literals, which live as long as the program; a temporary buffer
    // must not go through here.
    return vel::symbol(pszText, std::strlen(pszText), vel::symbol::string_in_persistent_memory);
}
} // namespace

namespace properties
{

// A const at namespace scope would normally be private to this unit. The extern declarations in
// the included header give these external linkage, so each definition needs its counterpart there.
const vel::symbol drawForeground = persistent("draw_foreground");
// Sheets can reach this through "font-size", "font-style" and the like: the sheet folds those into
// one font and files it here.
const vel::symbol font = persistent("font");
const vel::symbol height = persistent("height");
const vel::symbol width = persistent("width");
const vel::symbol maxHeight = persistent("max-height");
const vel::symbol maxWidth = persistent("max-width");
const vel::symbol minHeight = persistent("min-height");
const vel::symbol minWidth = persistent("min-width");
const vel::symbol picture = persistent("picture");
const vel::symbol pictureIncludesMargin = persistent("picture-includes-margin");
// Both constants carry the same text, so a single declaration in a sheet serves the readers of
// either; changing one text alone would split them.
const vel::symbol pictureIncludeMargin = persistent("picture-includes-margin");
const vel::symbol x = persistent("x");
const vel::symbol y = persistent("y");
const vel::symbol zIndex = persistent("z-index");
const vel::symbol animationIndex = persistent("animation-index");
const vel::symbol dyeMaskAnimationIndex = persistent("dye-mask-animation-index");
const vel::symbol dyeMaskPicture = persistent("dye-mask-picture");
const vel::symbol pictureDisplacement = persistent("picture-displacement");
const vel::symbol textDisplacement = persistent("text-displacement");
const vel::symbol horizontalAlignment = persistent("horizontal-alignment");
const vel::symbol verticalAlignment = persistent("vertical-alignment");
const vel::symbol lineSpacing = persistent("line-spacing");
const vel::symbol spacing = persistent("spacing");
const vel::symbol animationsForRange = persistent("animations_for_range");
const vel::symbol betweenRows = persistent("between_rows");
const vel::symbol cancelable = persistent("cancelable");
const vel::symbol checkstate = persistent("checkstate");
const vel::symbol color = persistent("color");
const vel::symbol cursorWidth = persistent("cursor-width");
const vel::symbol enabled = persistent("enabled");
const vel::symbol hasFocus = persistent("HasFocus");
const vel::symbol hasMinimumSize = persistent("HasMinimumSize");
const vel::symbol hasTitle = persistent("has_title");
const vel::symbol hasValue = persistent("has_value");
const vel::symbol isActive = persistent("isActive");
const vel::symbol isChecked = persistent("isChecked");
const vel::symbol isHorizontal = persistent("isHorizontal");
const vel::symbol isInput = persistent("isInput");
const vel::symbol isSeparator = persistent("isSeparator");
const vel::symbol isSubMenu = persistent("isSubMenu");
const vel::symbol menuOffsetX = persistent("menu-offset-x");
const vel::symbol menuOffsetY = persistent("menu-offset-y");
const vel::symbol submenuDelay = persistent("submenu-delay");
const vel::symbol moveBorder = persistent("move-border");
const vel::symbol moveBorderBottom = persistent("move-border-bottom");
const vel::symbol moveBorderLeft = persistent("move-border-left");
const vel::symbol moveBorderRight = persistent("move-border-right");
const vel::symbol moveBorderTop = persistent("move-border-top");
const vel::symbol row = persistent("row");
const vel::symbol state = persistent("state");
const vel::symbol layout = persistent("layout");
const vel::symbol direction = persistent("direction");
const vel::symbol verticalContentAlignment = persistent("vertical-content-alignment");
const vel::symbol horizontalContentAlignment = persistent("horizontal-content-alignment");

namespace values
{

// The underscore only avoids the C++ keyword; the text in sheets is "auto".
const vel::symbol auto_ = persistent("auto");
const vel::symbol bottom = persistent("bottom");
const vel::symbol center = persistent("center");
const vel::symbol column = persistent("column");
const vel::symbol left = persistent("left");
const vel::symbol no = persistent("no");
const vel::symbol right = persistent("right");
// Same text as properties::row, kept in its own namespace because here it is a value, not a
// property name.
const vel::symbol row = persistent("row");
const vel::symbol top = persistent("top");

} // namespace values

} // namespace properties

// The order is part of the contract: index i + 5 is the outer counterpart of index i, so 2 is
// "margin-right" and 7 is "outer-margin-right". Inserting a name in the middle shifts every later
// index.
const std::array<vel::symbol, 10> s_marginPropertyNames = {
    persistent("margin"),
    persistent("margin-left"),
    persistent("margin-right"),
    persistent("margin-top"),
    persistent("margin-bottom"),
    persistent("outer-margin"),
    persistent("outer-margin-left"),
    persistent("outer-margin-right"),
    persistent("outer-margin-top"),
    persistent("outer-margin-bottom"),
};

} // namespace Vel::VWL
