// The style vocabulary: the property and value names the widget library reads, interned once
// by the library's static initialisation, so that readers compare symbols, never texts.
#pragma once

#include "gp/Symbol.h"

#include <array>

namespace Vel::VWL
{

namespace properties
{

/// "draw_foreground"
extern const vel::symbol drawForeground;
/// "font"
extern const vel::symbol font;
/// "height"
extern const vel::symbol height;
/// "width"
extern const vel::symbol width;
/// "max-height"
extern const vel::symbol maxHeight;
/// "max-width"
extern const vel::symbol maxWidth;
/// "min-height"
extern const vel::symbol minHeight;
/// "min-width"
extern const vel::symbol minWidth;
/// "picture"
extern const vel::symbol picture;
/// "picture-includes-margin"
extern const vel::symbol pictureIncludesMargin;
/// "picture-includes-margin" as well: one text, two readers.
extern const vel::symbol pictureIncludeMargin;
/// "x"
extern const vel::symbol x;
/// "y"
extern const vel::symbol y;
/// "z-index"
extern const vel::symbol zIndex;
/// "animation-index"
extern const vel::symbol animationIndex;
/// "dye-mask-animation-index"
extern const vel::symbol dyeMaskAnimationIndex;
/// "dye-mask-picture"
extern const vel::symbol dyeMaskPicture;
/// "picture-displacement"
extern const vel::symbol pictureDisplacement;
/// "text-displacement"
extern const vel::symbol textDisplacement;
/// "horizontal-alignment"
extern const vel::symbol horizontalAlignment;
/// "vertical-alignment"
extern const vel::symbol verticalAlignment;
/// "line-spacing"
extern const vel::symbol lineSpacing;
/// "spacing"
extern const vel::symbol spacing;
/// "animations_for_range"
extern const vel::symbol animationsForRange;
/// "between_rows"
extern const vel::symbol betweenRows;
/// "cancelable"
extern const vel::symbol cancelable;
/// "checkstate"
extern const vel::symbol checkstate;
/// "color"
extern const vel::symbol color;
/// "cursor-width"
extern const vel::symbol cursorWidth;
/// "enabled"
extern const vel::symbol enabled;
/// "HasFocus": not the wizard's "hasFocus" attribute.
extern const vel::symbol hasFocus;
/// "HasMinimumSize"
extern const vel::symbol hasMinimumSize;
/// "has_title"
extern const vel::symbol hasTitle;
/// "has_value"
extern const vel::symbol hasValue;
/// "isActive"
extern const vel::symbol isActive;
/// "isChecked"
extern const vel::symbol isChecked;
/// "isHorizontal"
extern const vel::symbol isHorizontal;
/// "isInput"
extern const vel::symbol isInput;
/// "isSeparator"
extern const vel::symbol isSeparator;
/// "isSubMenu"
extern const vel::symbol isSubMenu;
/// "menu-offset-x"
extern const vel::symbol menuOffsetX;
/// "menu-offset-y"
extern const vel::symbol menuOffsetY;
/// "submenu-delay"
extern const vel::symbol submenuDelay;
/// "move-border"
extern const vel::symbol moveBorder;
/// "move-border-bottom"
extern const vel::symbol moveBorderBottom;
/// "move-border-left"
extern const vel::symbol moveBorderLeft;
/// "move-border-right"
extern const vel::symbol moveBorderRight;
/// "move-border-top"
extern const vel::symbol moveBorderTop;
/// "row"
extern const vel::symbol row;
/// "state"
extern const vel::symbol state;
/// "layout"
extern const vel::symbol layout;
/// "direction"
extern const vel::symbol direction;
/// "vertical-content-alignment"
extern const vel::symbol verticalContentAlignment;
/// "horizontal-content-alignment"
extern const vel::symbol horizontalContentAlignment;

namespace values
{

/// "auto"
extern const vel::symbol auto_;
/// "bottom"
extern const vel::symbol bottom;
/// "center"
extern const vel::symbol center;
/// "column"
extern const vel::symbol column;
/// "left"
extern const vel::symbol left;
/// "no"
extern const vel::symbol no;
/// "right"
extern const vel::symbol right;
/// "row"
extern const vel::symbol row;
/// "top"
extern const vel::symbol top;

} // namespace values

} // namespace properties

/// The margin properties of the layout: inner then outer, each all sides, left, right, top,
/// bottom.
extern const std::array<vel::symbol, 10> s_marginPropertyNames;

} // namespace Vel::VWL
