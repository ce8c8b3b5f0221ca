/*
 * Checks how an event target passes events on. sendEvent hands the id and the data pointer to the
 * virtual onEvent and returns its answer, while sendObserverEvent goes to onObserverEvent instead.
 * A plain target shows the default answers, and a recording subclass shows what reaches the hooks.
 * The other tests pin the bit layout of command codes and key codes.
 */
#include "ui-framework/EventTarget.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/KeyCodes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vel::UIA;

namespace
{

/// Records what reaches its hooks.
class RecordingTarget : public EventTarget
{
public:
    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        collEvents.push_back(uId);
        pLastData = pData;
        return bAnswer;
    }
    void onObserverEvent(std::uint32_t uId, EventData*) override
    {
        collObserverEvents.push_back(uId);
    }

    // Returned by onEvent, so one target can play both a handling and a refusing receiver.
    bool bAnswer = true;
    std::vector<std::uint32_t> collEvents;
    std::vector<std::uint32_t> collObserverEvents;
    EventData* pLastData = nullptr;
};

} // namespace

TEST(EventTarget, PlainTargetHandlesNothing)
{
    EventTarget target;
    EventData data;
    MouseButtonEventData mouse;
    BoolEventData query;
    for (std::uint32_t uId :
         std::vector<std::uint32_t>{eEventTimer, eEventMouseButton, eEventKeyDown, eEventCommand,
                                    eEventAppCloseQuery, eEventWindowShouldClose, 100001u})
        EXPECT_FALSE(target.sendEvent(uId, &data)) << uId;
    EXPECT_FALSE(target.sendEvent(eEventMouseButton, &mouse));
    EXPECT_FALSE(target.sendEvent(eEventAppCloseQuery, &query));
    // The query starts out true and no hook has written to it.
    EXPECT_TRUE(query.bValue) << "an unhandled query keeps the sender's answer";
    target.sendObserverEvent(eEventDragOver, &data);
}

TEST(EventTarget, SendingReachesTheHooksWithTheirAnswer)
{
    RecordingTarget target;
    KeyEventData key;
    EXPECT_TRUE(target.sendEvent(eEventKeyDown, &key));
    EXPECT_EQ(target.pLastData, &key);
    target.bAnswer = false;
    EXPECT_FALSE(target.sendEvent(eEventKeyUp, &key));
    target.sendObserverEvent(eEventDragOver, &key);

    // The refused eEventKeyUp is recorded too, and the observer event appears only in its own
    // list.
    EXPECT_EQ(target.collEvents, (std::vector<std::uint32_t>{eEventKeyDown, eEventKeyUp}));
    EXPECT_EQ(target.collObserverEvents, std::vector<std::uint32_t>{eEventDragOver});
}

TEST(EventCodes, FourCharacterCommandsHaveTheFirstCharacterOnTop)
{
    // The top byte 0x71 is 'q', followed by 'u', 'i' and 't'.
    EXPECT_EQ(CommandEventData::kCommandQuit, 0x71756974u);
    EXPECT_EQ(CommandEventData::kCommandAbout, 0x61626F75u);
    EXPECT_EQ(CommandEventData::kCommandPreferences, 0x70726566u);
}

TEST(EventCodes, KeypadAndFunctionKeys)
{
    // '0' is 0x30 in ASCII, so the keypad bit 0x800000 sits above the character.
    EXPECT_EQ(keypadKey('0'), 0x800030u);
    EXPECT_EQ(keypadKey('='), 0x80003Du);
    EXPECT_EQ(functionKey(1), static_cast<std::uint32_t>(eKeyF1));
    EXPECT_EQ(functionKey(12), static_cast<std::uint32_t>(eKeyF12));
    // A key with shift and option held: the modifiers stay out of the code bits.
    const std::uint32_t uKey = 'A' | eModifierShift | eModifierOption;
    EXPECT_EQ(uKey & kKeyCodeMask, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(uKey & kKeyModifierMask, 0x90000000u);
}
