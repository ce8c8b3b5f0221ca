/*
 * Checks which pairs of stored value and unit a Property reads as a flag, and how its value
 * variant is laid out. A table drives the flag test: each case builds a Property, and
 * getBoolValue() answers with a pointer that is null where the pair is no flag. A separate test
 * pins the variant's indices and the state of a default-constructed property.
 */
#include "vwl/Property.h"

#include "TestWidgets.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vel::VWL;

namespace
{

struct tBoolCase
{
    const char* pszName;
    Property::tValue value;
    Property::eUnit eUnit;
    /// -1: no flag.
    int iExpected;
};

class PropertyBoolValue : public ::testing::TestWithParam<tBoolCase>
{
};

TEST_P(PropertyBoolValue, ReadsFlagsOnly)
{
    const Property property(vel::symbol(std::string("p")), GetParam().value, GetParam().eUnit);
    const bool* pValue = property.getBoolValue();
    if (GetParam().iExpected < 0)
    {
        EXPECT_EQ(pValue, nullptr);
    }
    else
    {
        // Ends the case on null, before the next line dereferences the pointer.
        ASSERT_NE(pValue, nullptr);
        EXPECT_EQ(*pValue, GetParam().iExpected == 1);
    }
}

// Neighbouring cases differ in one respect: 5 is a flag without a unit but not in pixels, "yes" is
// one as text but not as a URL, and "Yes" shows that case matters.
const tBoolCase s_boolCases[] = {
    {"IntFive", std::int32_t(5), Property::eUnitNone, 1},
    {"IntZero", std::int32_t(0), Property::eUnitNone, 0},
    {"IntFivePixels", std::int32_t(5), Property::eUnitPixels, -1},
    {"UnsignedOne", std::uint32_t(1), Property::eUnitNone, 1},
    {"ColourIsNoFlag", std::uint32_t(1), Property::eUnitColor, -1},
    {"BoolFalse", false, Property::eUnitBool, 0},
    {"TextYes", std::string("yes"), Property::eUnitText, 1},
    {"TextTrue", std::string("true"), Property::eUnitText, 1},
    {"TextNo", std::string("no"), Property::eUnitText, 0},
    {"TextFalse", std::string("false"), Property::eUnitText, 0},
    {"TextCapitalYes", std::string("Yes"), Property::eUnitText, -1},
    {"UrlYes", std::string("yes"), Property::eUnitURL, -1},
    {"FloatOne", 1.0f, Property::eUnitNone, -1},
};
INSTANTIATE_TEST_SUITE_P(Values, PropertyBoolValue, ::testing::ValuesIn(s_boolCases),
                         TestSupport::caseName<tBoolCase>);

TEST(Property, ValueAlternativesKeepTheirOrder)
{
    EXPECT_EQ(Property::tValue(1.0f).index(), 0u);
    EXPECT_EQ(Property::tValue(std::uint32_t(1)).index(), 1u);
    EXPECT_EQ(Property::tValue(std::int32_t(1)).index(), 2u);
    EXPECT_EQ(Property::tValue(true).index(), 3u);
    EXPECT_EQ(Property::tValue(std::string()).index(), 4u);
    EXPECT_EQ(Property::tValue(static_cast<const Vel::UIA::Font*>(nullptr)).index(), 5u);
    EXPECT_EQ(Property::tValue(Vel::GP::Point{1, 2}).index(), 6u);
    EXPECT_EQ(Property::tValue(LazyPicture()).index(), 7u);
    // A new property holds the reset value: the integer 0 without unit.
    const Property property;
    // A default-made variant would hold its first alternative, the float at index 0; index 2 shows
    // that Property chooses the integer itself.
    EXPECT_EQ(property.getValue().index(), 2u);
    EXPECT_EQ(property.getUnit(), Property::eUnitNone);
}

} // namespace
