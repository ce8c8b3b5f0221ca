/*
 * Pins the building of runtime classes in the Objective-C manner: a factory generates a uniquely
 * named class, takes variables, methods and protocols, and registers it; objects are then made
 * from the class in its slot. Variables must be added between generateUniqueClass and doRegister.
 * Instance variables are reached by name through the getIvar and setIvar functions. Destroying a
 * factory empties its slot and frees the name, so the tests keep a factory alive for as long as
 * they need the name taken.
 */
#include "gp/ClassFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

using namespace Vel::GP::OBJC;

namespace
{
// The bodies are never run; the two functions only serve as distinct addresses that tell which
// method was stored.
void methodImpl()
{
}
void otherImpl()
{
}

/// One factory on its own slot, as every native class has.
struct BuiltClass
{
    // The slot must be declared before the factory that refers to it. It is then initialized first
    // and destroyed last, so the factory's destructor can still empty it.
    Class theClass = nullptr;
    ClassFactory factory{theClass};
};
} // namespace

TEST(ClassFactory, TakenNamesGetACounterSuffix)
{
    // All three stay alive to the end of the test, which keeps the plain name and the suffixes
    // 0001 and 0002 taken.
    BuiltClass first, second, third;
    ASSERT_TRUE(first.factory.generateUniqueClass("TestUniqueView", "NSView"));
    ASSERT_TRUE(second.factory.generateUniqueClass("TestUniqueView", "NSView"));
    ASSERT_TRUE(third.factory.generateUniqueClass("TestUniqueView", "NSView"));
    EXPECT_STREQ(first.factory.getClassName(), "TestUniqueView");
    EXPECT_STREQ(second.factory.getClassName(), "TestUniqueView0001");
    EXPECT_STREQ(third.factory.getClassName(), "TestUniqueView0002");
    // None of these classes is registered, yet the lookup finds this one: a name is taken as soon
    // as the class is generated.
    EXPECT_EQ(second.theClass, DETAIL::lookUpClass("TestUniqueView0001"));

    // A disposed class frees its name for the next build.
    {
        BuiltClass gone;
        ASSERT_TRUE(gone.factory.generateUniqueClass("TestUniqueView", "NSView"));
        EXPECT_STREQ(gone.factory.getClassName(), "TestUniqueView0003");
    }
    EXPECT_EQ(DETAIL::lookUpClass("TestUniqueView0003"), nullptr);
    BuiltClass again;
    ASSERT_TRUE(again.factory.generateUniqueClass("TestUniqueView", "NSView"));
    EXPECT_STREQ(again.factory.getClassName(), "TestUniqueView0003");
}

TEST(ClassFactory, RejectsNamesThatAreNotSevenBitText)
{
    for (const char* pszName : {static_cast<const char*>(nullptr), "", "Vue\xC3\xA9"})
    {
        BuiltClass built;
        EXPECT_FALSE(built.factory.generateUniqueClass(pszName, "NSObject"));
        EXPECT_EQ(built.theClass, nullptr);
        EXPECT_EQ(built.factory.getClassName(), nullptr);
        // After a rejected name the factory has no class to extend, so adding a variable fails
        // instead of crashing.
        EXPECT_FALSE(built.factory.addMemberVar("m_p", sizeof(void*), 3, "^v"));
    }
}

TEST(ClassFactory, DestroyingEmptiesTheSlotAndInstancesKeepTheirClass)
{
    Class theClass = nullptr;
    {
        ClassFactory empty(theClass); // never built: nothing to dispose of
    }
    EXPECT_EQ(theClass, nullptr);

    // Declared outside the block so that the object outlives the factory that built its class.
    std::unique_ptr<Object> pObject;
    {
        ClassFactory factory(theClass);
        ASSERT_TRUE(factory.generateUniqueClass("TestKeptAlive", "NSObject"));
        ASSERT_TRUE(factory.addMemberVar("m_uCount", 4, 2, "I"));
        factory.doRegister();
        pObject = std::make_unique<Object>(theClass);
        setIvarUInt32(pObject.get(), "m_uCount", 7);
    }
    EXPECT_EQ(theClass, nullptr);
    EXPECT_EQ(DETAIL::lookUpClass("TestKeptAlive"), nullptr);
    // The name can no longer be looked up, but the instance still holds its class and with it the
    // layout needed to find m_uCount.
    ASSERT_NE(pObject->getClass(), nullptr);
    EXPECT_EQ(pObject->getClass()->name(), "TestKeptAlive");
    EXPECT_EQ(getIvarUInt32(pObject.get(), "m_uCount"), 7u);
}

class ClassFactoryIvars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_built.factory.generateUniqueClass("TestIvarView", "NSView"));
        EXPECT_TRUE(m_built.factory.addMemberVar("m_pOwner", sizeof(void*), 3, "^v"));
        EXPECT_TRUE(m_built.factory.addMemberVar("m_uFlags", 4, 2, "I"));
        EXPECT_TRUE(m_built.factory.addMemberVar("m_fScale", 4, 2, "f"));
        EXPECT_FALSE(m_built.factory.addMemberVar("m_uFlags", 4, 2, "I")); // taken
        // Registration fixes the layout, so the object is created only afterwards and has room for
        // all three variables.
        m_built.factory.doRegister();
        m_pObject = std::make_unique<Object>(m_built.theClass);
    }

    BuiltClass m_built;
    std::unique_ptr<Object> m_pObject;
};

TEST_F(ClassFactoryIvars, NewObjectsReadZeroAndKeepWhatIsWritten)
{
    Object* pObject = m_pObject.get();
    EXPECT_EQ(getIvarPtr(pObject, "m_pOwner"), nullptr);
    EXPECT_EQ(getIvarUInt32(pObject, "m_uFlags"), 0u);
    EXPECT_EQ(getIvarFloat(pObject, "m_fScale"), 0.0f);

    int owner = 0;
    // All three are written before any is read back, so variables that overlapped would spoil each
    // other's values.
    setIvarPtr(pObject, "m_pOwner", &owner);
    setIvarUInt32(pObject, "m_uFlags", 0xDEADBEEF);
    setIvarFloat(pObject, "m_fScale", 2.5f);
    EXPECT_EQ(getIvarPtr(pObject, "m_pOwner"), &owner);
    EXPECT_EQ(getIvarUInt32(pObject, "m_uFlags"), 0xDEADBEEFu);
    EXPECT_EQ(getIvarFloat(pObject, "m_fScale"), 2.5f);
}

TEST_F(ClassFactoryIvars, MissingVariablesReadZeroAndSwallowWrites)
{
    Object* pObject = m_pObject.get();
    int owner = 0;
    // Known values in the real variables, read again below to show that the stray writes changed
    // neither.
    setIvarPtr(pObject, "m_pOwner", &owner);
    setIvarUInt32(pObject, "m_uFlags", 5);

    setIvarPtr(pObject, "m_pMissing", &owner);
    setIvarUInt32(pObject, "m_uMissing", 9);
    setIvarFloat(pObject, "m_fMissing", 1.0f);
    EXPECT_EQ(getIvarPtr(pObject, "m_pMissing"), nullptr);
    EXPECT_EQ(getIvarUInt32(pObject, "m_uMissing"), 0u);
    EXPECT_EQ(getIvarFloat(pObject, "m_fMissing"), 0.0f);

    // A pointer access to a four-byte variable would run past it: treated as missing.
    setIvarPtr(pObject, "m_uFlags", &owner);
    EXPECT_EQ(getIvarPtr(pObject, "m_uFlags"), nullptr);
    EXPECT_EQ(getIvarUInt32(pObject, "m_uFlags"), 5u);
    EXPECT_EQ(getIvarPtr(pObject, "m_pOwner"), &owner);

    EXPECT_EQ(getIvarPtr(nullptr, "m_pOwner"), nullptr);
    setIvarUInt32(nullptr, "m_uFlags", 1);

    // An object made from an empty slot has no variables at all.
    Object orphan(nullptr);
    setIvarUInt32(&orphan, "m_uFlags", 3);
    EXPECT_EQ(getIvarUInt32(&orphan, "m_uFlags"), 0u);
}

TEST_F(ClassFactoryIvars, VariablesAreFixedOnceRegistered)
{
    EXPECT_FALSE(m_built.factory.addMemberVar("m_uLate", 4, 2, "I"));
    // The object is made after the refused addition, so the zero read shows that the variable is
    // missing from the class, not just from older objects.
    Object object(m_built.theClass);
    EXPECT_EQ(getIvarUInt32(&object, "m_uLate"), 0u);
}

TEST(ClassFactory, VariablesWhoseLayoutWouldWrapAreRejected)
{
    Class theClass = nullptr;
    ClassFactory factory(theClass);
    ASSERT_TRUE(factory.generateUniqueClass("VelTestHugeIvars", nullptr));
    EXPECT_FALSE(factory.addMemberVar("m_huge", SIZE_MAX - 7, 0, "?"));
    ASSERT_TRUE(factory.addMemberVar("m_uFlags", 4, 2, "I"));
    // The class already holds 4 bytes, and 4 + (SIZE_MAX - 2) would wrap round to 1, a size far
    // too small for its variables.
    EXPECT_FALSE(factory.addMemberVar("m_wrap", SIZE_MAX - 2, 0, "?"));
    factory.doRegister();
    ASSERT_NE(theClass, nullptr);
    // Neither refused variable left a trace: the size is that of m_uFlags alone.
    EXPECT_EQ(theClass->instanceSize(), 4u);
    Object object(theClass);
    setIvarUInt32(&object, "m_uFlags", 7);
    EXPECT_EQ(getIvarUInt32(&object, "m_uFlags"), 7u);
}

TEST(ClassFactory, SubclassesInheritVariablesAndMethodEncodings)
{
    BuiltClass base;
    ASSERT_TRUE(base.factory.generateUniqueClass("TestBaseWindow", "NSObject"));
    ASSERT_TRUE(base.factory.addMemberVar("m_pOwner", sizeof(void*), 3, "^v"));
    ASSERT_TRUE(base.factory.addMethod("windowDidResize:", &methodImpl, "v@:^:"));
    EXPECT_FALSE(base.factory.addMethod("windowDidResize:", &otherImpl, "v@:^:"));
    // addMethodByLookup takes the type encoding from an inherited method of the same name, so
    // without one it has to fail.
    EXPECT_FALSE(base.factory.addMethodByLookup("close", &otherImpl)); // nothing inherited
    base.factory.doRegister();

    BuiltClass derived;
    ASSERT_TRUE(derived.factory.generateUniqueClass("TestDerivedWindow", "TestBaseWindow"));
    ASSERT_TRUE(derived.factory.addMemberVar("m_uState", 4, 2, "I"));
    // Here the base class supplies "v@:^:", while the implementation is the derived class's own.
    EXPECT_TRUE(derived.factory.addMethodByLookup("windowDidResize:", &otherImpl));
    derived.factory.doRegister();

    const RuntimeClass::tMethod* pMethod = derived.theClass->findMethod("windowDidResize:");
    ASSERT_NE(pMethod, nullptr);
    EXPECT_EQ(pMethod->pImplementation, &otherImpl);
    EXPECT_EQ(pMethod->strTypeEncoding, "v@:^:");

    Object object(derived.theClass);
    int owner = 0;
    // One variable comes from the base and one from the derived class; both must keep their
    // values, so the derived layout has to start after the inherited one.
    setIvarPtr(&object, "m_pOwner", &owner);
    setIvarUInt32(&object, "m_uState", 3);
    EXPECT_EQ(getIvarPtr(&object, "m_pOwner"), &owner);
    EXPECT_EQ(getIvarUInt32(&object, "m_uState"), 3u);
}

TEST(ClassFactory, OnlyKnownProtocolsAreAdopted)
{
    BuiltClass built;
    ASSERT_TRUE(built.factory.generateUniqueClass("TestWriter", "NSObject"));
    EXPECT_FALSE(built.factory.addProtocol("TestUnknownProtocol"));
    // A protocol must be declared before a class can adopt it; adopting it a second time is
    // refused.
    declareProtocol("TestPasteboardWriting");
    EXPECT_TRUE(built.factory.addProtocol("TestPasteboardWriting"));
    EXPECT_FALSE(built.factory.addProtocol("TestPasteboardWriting"));
    built.factory.doRegister();
    EXPECT_TRUE(built.theClass->conformsTo("TestPasteboardWriting"));
    EXPECT_FALSE(built.theClass->conformsTo("TestUnknownProtocol"));
}
