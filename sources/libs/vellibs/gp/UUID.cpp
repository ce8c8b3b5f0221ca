// Random identifiers over boost.uuid's random generator.
#include "gp/UUID.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>

namespace Vel::GP
{

void UUID::generateRandom()
{
    // The generator reads the operating system's random source and sets version and variant.
    boost::uuids::random_generator generator;
    const boost::uuids::uuid value = generator();
    std::copy(value.begin(), value.end(), m_bytes.begin());
}

std::string UUID::toString() const
{
    boost::uuids::uuid value{};
    std::copy(m_bytes.begin(), m_bytes.end(), value.begin());
    return boost::uuids::to_string(value);
}

} // namespace Vel::GP
