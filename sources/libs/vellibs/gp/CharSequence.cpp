// The text views every unit uses are instantiated once, here.
#include "gp/CharSequence.h"

namespace Vel::GP
{

template class CharSequence<char>;
template class CharSequence<char16_t>;

} // namespace Vel::GP
