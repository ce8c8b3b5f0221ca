/*
 * Checks the animation, resize and border settings of PictureProperties together with their stored
 * record. CountingProperties counts the change notifications that setters and read send. Records
 * are written to and read from byte buffers through MemoryStream, in both byte orders and once
 * with the data ending early.
 */
#include "ui-framework/PictureProperties.h"

#include "gp/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vel::UIA;
using Vel::GP::IStorage;

namespace
{

class CountingProperties : public PictureProperties
{
public:
    // Replaces the base handler with a bare counter, so each notification adds exactly one.
    void propertiesChanged() override { ++iChanges; }
    int iChanges = 0;
};

} // namespace

TEST(PictureProperties, SettersStoreAndReportEachChange)
{
    CountingProperties properties;
    properties.setAlphaChannel(true);
    properties.setHorizontalAnimation(true);
    EXPECT_EQ(properties.getAnimationOrientation(), 2u);
    properties.setHorizontalAnimation(false);
    EXPECT_EQ(properties.getAnimationOrientation(), 1u);
    // A number outside the two orientations used above is stored unchanged; the setter does not
    // limit it.
    properties.setAnimationOrientation(static_cast<PictureProperties::eOrientation>(7));
    EXPECT_EQ(properties.getAnimationOrientation(), 7u);
    properties.setNumAnimations(4);
    properties.setVertResizable(true);
    properties.setHorzResizable(true);
    // Vertical is bit 1 and horizontal is bit 2. The steps below clear one at a time to show that
    // the other survives.
    EXPECT_EQ(properties.getResizableBits(), 3u);
    properties.setVertResizable(false);
    EXPECT_EQ(properties.getResizableBits(), 2u);
    properties.setVertResizable(true);
    properties.setHorzResizable(false);
    EXPECT_EQ(properties.getResizableBits(), 1u);
    properties.setFixedTop(-3);
    properties.setFixedBottom(4);
    properties.setFixedLeft(5);
    properties.setFixedRight(6);
    EXPECT_EQ(properties.getFixedTop(), -3);
    EXPECT_EQ(properties.getFixedRight(), 6);
    // One notification for each of the 14 setter calls above, whichever setter it was.
    EXPECT_EQ(properties.iChanges, 14);
}

TEST(PictureProperties, RecordRoundTripsInBothByteOrders)
{
    for (auto eOrder : {Vel::GP::Endian::eLittleEndian, Vel::GP::Endian::eBigEndian})
    {
        PictureProperties written;
        written.setAlphaChannel(true);
        written.setHorizontalAnimation(true);
        written.setNumAnimations(12);
        written.setHorzResizable(true);
        written.setFixedTop(-1);
        written.setFixedBottom(2);
        written.setFixedLeft(3);
        // Four different bytes, so a value read in the wrong order would come back as 0x04030201.
        written.setFixedRight(0x01020304);
        // The buffer is larger than a record, so the stream position after writing gives the true
        // record length.
        std::vector<std::uint8_t> collBytes(64, 0xEE);
        Vel::GP::MemoryStream out;
        out.init(IStorage::eReadWrite, collBytes.data(), collBytes.size());
        out.setByteOrder(eOrder);
        EXPECT_TRUE(written.write(out));
        EXPECT_EQ(out.getStorage()->getPos64(), std::int64_t{PictureProperties::kRecordSize});
        // The record starts with the 32-bit value 1, whose low byte is at offset 0 in
        // little-endian and at offset 3 in big-endian order. The alpha flag follows at offset 4 as
        // a single byte and does not move.
        const std::uint8_t uVersionByte = eOrder == Vel::GP::Endian::eLittleEndian ? 0 : 3;
        EXPECT_EQ(collBytes[uVersionByte], 1u);
        EXPECT_EQ(collBytes[4], 1u);

        CountingProperties read;
        Vel::GP::MemoryStream in;
        in.init(IStorage::eRead, collBytes.data(), PictureProperties::kRecordSize);
        in.setByteOrder(eOrder);
        EXPECT_TRUE(read.read(in));
        // Reading sets all the values but reports them as one change, unlike the setters.
        EXPECT_EQ(read.iChanges, 1);
        EXPECT_TRUE(read.hasAlphaChannel());
        EXPECT_EQ(read.getAnimationOrientation(), 2u);
        EXPECT_EQ(read.getNumAnimations(), 12u);
        EXPECT_EQ(read.getResizableBits(), 2u);
        EXPECT_EQ(read.getFixedTop(), -1);
        EXPECT_EQ(read.getFixedBottom(), 2);
        EXPECT_EQ(read.getFixedLeft(), 3);
        EXPECT_EQ(read.getFixedRight(), 0x01020304);
    }
}

TEST(PictureProperties, ReadIgnoresAShortRecord)
{
    // The bytes give the leading value 1, the alpha flag and the orientation 2, then stop. They
    // are little-endian, and the stream gets no explicit byte order here.
    std::vector<std::uint8_t> collBytes = {1, 0, 0, 0, 1, 2, 0, 0, 0};
    PictureProperties properties;
    // Set to something other than 0 first, so the final check proves that read overwrote it. The
    // short record still counts as a successful read.
    properties.setFixedRight(9);
    Vel::GP::MemoryStream in;
    in.init(IStorage::eRead, collBytes.data(), collBytes.size());
    EXPECT_TRUE(properties.read(in));
    EXPECT_TRUE(properties.hasAlphaChannel());
    EXPECT_EQ(properties.getAnimationOrientation(), 2u);
    EXPECT_EQ(properties.getFixedRight(), 0) << "a value that never came reads as 0";
}
