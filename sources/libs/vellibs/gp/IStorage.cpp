// The storage interface's out-of-line destructor anchors its virtual table here.
#include "gp/IStorage.h"

namespace Vel::GP
{

IStorage::~IStorage() = default;

} // namespace Vel::GP
