// Picture property setters and the 33-byte properties record.
#include "ui-framework/PictureProperties.h"

#include "gp/Stream.h"

namespace Vel::UIA
{

namespace
{
// Stores picture metadata and moves it to and from a stream as a flat record. Each setter ends in
// the virtual `propertiesChanged`, through which a derived class can react, while `read` fills the
// fields directly and notifies once at the end. `read` and `write` must keep the same field order,
// since the record carries no tags.
constexpr std::uint32_t kRecordVersion = 1;
} // namespace

PictureProperties::~PictureProperties() = default;

void PictureProperties::setAlphaChannel(bool bAlpha)
{
    m_bHasAlpha = bAlpha;
    propertiesChanged();
}

void PictureProperties::setHorizontalAnimation(bool bHorizontal)
{
    m_uOrientation = bHorizontal ? eHorizontal : eVertical;
    propertiesChanged();
}

void PictureProperties::setAnimationOrientation(eOrientation eValue)
{
    m_uOrientation = eValue;
    propertiesChanged();
}

void PictureProperties::setNumAnimations(unsigned uCount)
{
    m_uNumAnimations = uCount;
    propertiesChanged();
}

void PictureProperties::setVertResizable(bool bResizable)
{
    // Clearing keeps only the other direction's bit, so 3 becomes 2, and any further bits a record
    // brought in are dropped; setting leaves them in place.
    m_uResizable = bResizable ? (m_uResizable | eVertResizable) : (m_uResizable & eHorzResizable);
    propertiesChanged();
}

void PictureProperties::setHorzResizable(bool bResizable)
{
    m_uResizable = bResizable ? (m_uResizable | eHorzResizable) : (m_uResizable & eVertResizable);
    propertiesChanged();
}

void PictureProperties::setFixedTop(int iRows)
{
    m_iFixedTop = iRows;
    propertiesChanged();
}

void PictureProperties::setFixedBottom(int iRows)
{
    m_iFixedBottom = iRows;
    propertiesChanged();
}

void PictureProperties::setFixedLeft(int iColumns)
{
    m_iFixedLeft = iColumns;
    propertiesChanged();
}

void PictureProperties::setFixedRight(int iColumns)
{
    m_iFixedRight = iColumns;
    propertiesChanged();
}

bool PictureProperties::read(Vel::GP::Stream& rStream)
{
    // The version has to be consumed although it is unused, or every later field would be read
    // four bytes early.
    rStream.readU32();
    m_bHasAlpha = rStream.readBoolean();
    m_uOrientation = rStream.readU32();
    m_uNumAnimations = rStream.readU32();
    m_uResizable = rStream.readU32();
    m_iFixedTop = rStream.readS32();
    m_iFixedBottom = rStream.readS32();
    m_iFixedLeft = rStream.readS32();
    m_iFixedRight = rStream.readS32();
    propertiesChanged();
    return true;
}

bool PictureProperties::write(Vel::GP::Stream& rStream)
{
    // Eight 4-byte values and one byte for the flag make up the 33 bytes of `kRecordSize`; a new
    // field changes that sum.
    rStream.writeU32(kRecordVersion);
    rStream.writeBoolean(m_bHasAlpha);
    rStream.writeU32(m_uOrientation);
    rStream.writeU32(m_uNumAnimations);
    rStream.writeU32(m_uResizable);
    rStream.writeS32(m_iFixedTop);
    rStream.writeS32(m_iFixedBottom);
    rStream.writeS32(m_iFixedLeft);
    rStream.writeS32(m_iFixedRight);
    return true;
}

void PictureProperties::propertiesChanged()
{
}

} // namespace Vel::UIA
