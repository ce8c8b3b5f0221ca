// Picture metadata: alpha flag, animation frames and the fixed borders of resizable pictures.
#pragma once

#include <cstdint>

namespace Vel::GP
{
class Stream;
} // namespace Vel::GP

namespace Vel::UIA
{

/// What a picture says about its pixels beyond their values. Every setter stores its value
/// as given (negative borders included) and then calls `propertiesChanged`.
class PictureProperties
{
public:
    enum eOrientation : std::uint32_t
    {
        /// Frames stacked from top to bottom.
        eVertical = 1,
        /// Frames side by side from left to right.
        eHorizontal = 2,
    };

    /// Bits of the resizable bits.
    enum eResizable : std::uint32_t
    {
        /// The top and bottom borders are fixed.
        eVertResizable = 1,
        /// The left and right borders are fixed.
        eHorzResizable = 2,
    };

    /// Bytes of the record `write` produces.
    static constexpr std::uint32_t kRecordSize = 33;

    PictureProperties() = default;
    PictureProperties(const PictureProperties&) = default;
    PictureProperties& operator=(const PictureProperties&) = default;
    virtual ~PictureProperties();

    virtual void setAlphaChannel(bool bAlpha);
    virtual void setHorizontalAnimation(bool bHorizontal);
    virtual void setAnimationOrientation(eOrientation eValue);
    virtual void setNumAnimations(unsigned uCount);
    virtual void setVertResizable(bool bResizable);
    virtual void setHorzResizable(bool bResizable);
    virtual void setFixedTop(int iRows);
    virtual void setFixedBottom(int iRows);
    virtual void setFixedLeft(int iColumns);
    virtual void setFixedRight(int iColumns);
    /// Reads the record in the stream's byte order; the version is ignored and a short
    /// stream is not noticed (missing values read as 0). Always true.
    virtual bool read(Vel::GP::Stream& rStream);
    /// Writes the record with version 1. Always true.
    virtual bool write(Vel::GP::Stream& rStream);
    /// Does nothing here.
    virtual void propertiesChanged();

    bool hasAlphaChannel() const { return m_bHasAlpha; }
    /// Any value but 1 lays the frames side by side.
    std::uint32_t getAnimationOrientation() const { return m_uOrientation; }
    bool isHorizontalAnimation() const { return m_uOrientation != eVertical; }
    std::uint32_t getNumAnimations() const { return m_uNumAnimations; }
    /// At least 1: a frame count of 0 means one frame too.
    std::uint32_t getFrameCount() const { return m_uNumAnimations == 0 ? 1 : m_uNumAnimations; }
    std::uint32_t getResizableBits() const { return m_uResizable; }
    bool isVertResizable() const { return (m_uResizable & eVertResizable) != 0; }
    bool isHorzResizable() const { return (m_uResizable & eHorzResizable) != 0; }
    int getFixedTop() const { return m_iFixedTop; }
    int getFixedBottom() const { return m_iFixedBottom; }
    int getFixedLeft() const { return m_iFixedLeft; }
    int getFixedRight() const { return m_iFixedRight; }

protected:
    bool m_bHasAlpha = false;
    std::uint32_t m_uOrientation = eVertical;
    std::uint32_t m_uNumAnimations = 0;
    std::uint32_t m_uResizable = 0;
    std::int32_t m_iFixedTop = 0;
    std::int32_t m_iFixedBottom = 0;
    std::int32_t m_iFixedLeft = 0;
    std::int32_t m_iFixedRight = 0;
};

} // namespace Vel::UIA
