// The entities' frame: pending work runs with each entity's scaled step,
// schedules fire once, timers and fades count down, the movement hands the
// physics step and the contact reports their places, and the message queue
// delivers a frame later.
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eModelAnimationState.h"
#include "engine/config/eConfigBase.h"
#include "engine/input/eInputJoystick.h"
#include "engine/controller/eSimulatedContact.h"
#include "engine/physics/ePhysics.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcGame.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventDisable.h"
#include "game/script/gcMessageHandler.h"
#include "game/net/gcNetGame.h"
#include "tests/game/entity/EntityLifeFixture.h"
#include "tests/support/TestScript.h"

#include <memory>
#include <string>

namespace
{
using EntityFiles::GeomConfig;

// Records, for each run, the event's four arguments and its first two
// objects.
class FrameRecordAction : public gcAction
{
    C_REFLECTED_CLASS(FrameRecordAction, gcAction)
public:
    explicit FrameRecordAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        const gcEventStackData* data = gcEvent::GetCurStackData();
        const gcEventParams* params = gcEvent::GetCurParams();
        std::string text = std::to_string(tag);
        for (int i = 0; i < 4; ++i)
            text += ' ' + std::to_string(static_cast<int>(data->m_fArguments[i] * 10.0f));
        s_log.push_back(text);
        s_objects.push_back({params->m_pObjects[0], params->m_pObjects[1]});
        return 1.0f;
    }
    int tag = 0;
    static inline std::vector<std::string> s_log;
    static inline std::vector<std::pair<cBase*, cBase*>> s_objects;
};
C_REFLECTED_TYPE(FrameRecordAction, "Frame Record Action", 0x7E760001, &FrameRecordAction::New, nullptr, nullptr, 0)

// Posts message to target when it runs.
class FramePostAction : public gcAction
{
    C_REFLECTED_CLASS(FramePostAction, gcAction)
public:
    explicit FramePostAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        target->Post(message, gcEventParams(), gcEventStackData());
        return 1.0f;
    }
    gcEntity* target = nullptr;
    cEnumerationValue message;
};
C_REFLECTED_TYPE(FramePostAction, "Frame Post Action", 0x7E760002, &FramePostAction::New, nullptr, nullptr, 0)

class EntityFrameTest : public EntityLifeFixture
{
protected:
    void SetUp() override
    {
        EntityLifeFixture::SetUp();
        values = MakeEnumeration("Values", 3);
        values->AddFlags(cObject::kFlagLoaded);
        kinds = MakeEnumeration("Kinds", 2);
        model = Make<TestEntityModelTemplate>("Model");
        FrameRecordAction::s_log.clear();
        FrameRecordAction::s_objects.clear();
        cTestRecordAction::ClearLog();
        TestEntityController::s_steps.clear();
    }
    void TearDown() override
    {
        EntityLifeFixture::TearDown();
        TestEntityController::s_steps.clear();
    }

    // A template with a timer set keyed by the value enumeration, the given
    // sub-geometries and, with controllers, one test controller.
    gcEntityTemplate* FrameTemplate(std::vector<GeomConfig> subGeoms = {}, bool controller = false)
    {
        EntityFiles::Template t;
        t.geomTemplate = RefTo(model);
        for (GeomConfig& g : subGeoms)
            g.geomTemplate = RefTo(model);
        t.subGeomConfigs = ElementsOf(subGeoms, EntityFiles::GeomConfigObject);
        if (controller)
            t.controllerTemplates = ElementsOf(std::vector<int>{0}, [this](ObjectFileWriter& w, int) {
                ControllerElement(w, kTestControllerTemplateId, ValueOf(kinds->Get(0)));
            });
        t.timerSets.refs = {RefTo(values)};
        if (controller)
            t.partialControllerTemplates = ElementsOf(std::vector<int>{0, 1}, [this](ObjectFileWriter& w, int i) {
                ControllerElement(w, kTestPartialTemplateId, ValueOf(kinds->Get(i)));
            });
        gcEntityTemplate* entityTemplate = Make<gcEntityTemplate>("Frame");
        EXPECT_TRUE(ReadTemplate(entityTemplate, t));
        return entityTemplate;
    }
    // An active entity that has had its first update.
    LoggingEntity* Started(gcEntityTemplate* t)
    {
        LoggingEntity* entity = Logged(t);
        // As placed entities are once their region has loaded.
        entity->AddFlags(cObject::kFlagLoaded);
        entity->Activate(true);
        entity->Update(0);
        return entity;
    }
    // A handler on the entity that records tag when message arrives.
    void Handle(gcEntity* entity, const cEnumerationValue& message, int tag)
    {
        auto* handler = static_cast<gcMessageHandler*>(gcMessageHandler::New(Pool(), entity));
        handler->SetMessage(message);
        handler->SetKind(gcMessageHandler::kRunEvent);
        handler->SetEvent(ScriptBuild::Event(Pool(), {ScriptBuild::Record(Pool(), tag)}));
        cBaseArrayT<gcMessageHandler>& handlers = entity->GetMessageHandlers();
        handlers.InsertAt(handlers.GetSize(), handler);
    }

    cEnumeration* values = nullptr;
    cEnumeration* kinds = nullptr;
    TestEntityModelTemplate* model = nullptr;
};

TEST_F(EntityFrameTest, TheScaledStepTruncatesTowardZero)
{
    LoggingEntity* entity = Logged(FrameTemplate());
    struct Case
    {
        float scale;
        int step;
        int scaled;
    };
    const Case cases[] = {{0.5f, 20, 10}, {0.5f, 1, 0}, {1.0f, 1, 1}, {1.0f, 20, 20}, {-0.5f, 3, -1},
                          {2.0f, 0x7FFFFFFF, 0x7FFFFFFF}, {0.0f, 20, 0}};
    for (const Case& c : cases)
    {
        entity->SetTimeScale(c.scale);
        EXPECT_EQ(static_cast<int>(entity->GetScaledStep(c.step)), c.scaled) << c.scale << " x " << c.step;
    }
}

// A step of 0 is a paused world: the clock, the entities, physics and the
// contact buffer stay as they are.
TEST_F(EntityFrameTest, AStepOfZeroDoesNothing)
{
    ASSERT_TRUE(ePhysics::Initialize());
    LoggingEntity* entity = Logged(FrameTemplate());
    entity->Activate(true);
    entity->messages.clear();
    const cTimeValue clock = gcEntity::s_updateTime;
    const uint32_t flags = entity->GetUpdateFlags();
    eSimulatedContact contact;
    ePhysics::Get()->AddContactEvent(eContactEvent::kTypeStarted, entity->GetModel(), contact);
    const uint16_t frame = ePhysics::s_nPhysicsFrame;

    gcEntity::UpdateAll(0);
    gcEntity::MoveAll(0);
    EXPECT_EQ(gcEntity::s_updateTime, clock);
    EXPECT_EQ(entity->GetUpdateFlags(), flags);
    EXPECT_TRUE(entity->messages.empty());
    EXPECT_EQ(ePhysics::Get()->GetNumContactEvents(), 1);
    EXPECT_EQ(ePhysics::s_nPhysicsFrame, frame);

    gcEntity::UpdateAll(20);
    gcEntity::MoveAll(20);
    EXPECT_EQ(static_cast<int>(gcEntity::s_updateTime), static_cast<int>(clock) + 20);
    EXPECT_EQ(entity->Count(gcStateMessages::kInitialUpdate), 1);
    EXPECT_EQ(ePhysics::Get()->GetNumContactEvents(), 0);
    ePhysics::Uninitialize();
}

// Sub-geometries attach in the update whose clock passes their time, once;
// one at time 0 in the first update with a positive step.
TEST_F(EntityFrameTest, SubGeometriesAttachWhenTheClockPassesTheirTime)
{
    GeomConfig late;
    late.attachTicks = 30;
    GeomConfig first;
    first.attachTicks = 0;
    LoggingEntity* entity = Started(FrameTemplate({late, first}));
    ASSERT_EQ(entity->GetNumSubGeoms(), 2);
    const eDynamicGeom* lateGeom = entity->GetSubGeom(0);
    const eDynamicGeom* firstGeom = entity->GetSubGeom(1);
    EXPECT_EQ(firstGeom->GetParent(), nullptr) << "the step of 0 attaches nothing";

    entity->Update(20);
    EXPECT_EQ(firstGeom->GetParent(), entity->GetModel());
    EXPECT_EQ(lateGeom->GetParent(), nullptr);
    EXPECT_TRUE(entity->GetUpdateFlags() & gcEntity::kUpdateSubGeomSchedule);
    entity->Update(10);
    EXPECT_EQ(lateGeom->GetParent(), nullptr) << "age 30 is not past 30";
    entity->Update(10);
    EXPECT_EQ(lateGeom->GetParent(), entity->GetModel());
    EXPECT_FALSE(entity->GetUpdateFlags() & gcEntity::kUpdateSubGeomSchedule) << "nothing is pending any more";
    EXPECT_EQ(static_cast<int>(entity->GetAge()), 40);
}

// A 15-tick timer with 10-tick steps sends its message in the second update
// and keeps its flag for one more.
TEST_F(EntityFrameTest, ATimerFiresOnceAndKeepsItsFlagOneUpdateMore)
{
    LoggingEntity* entity = Started(FrameTemplate());
    Handle(entity, values->Get(1), 7);
    entity->SetTimer(values->Get(1), 15);
    const bool expected[][2] = {{false, true}, {true, true}, {true, false}};
    for (int i = 0; i < 3; ++i)
    {
        entity->Update(10);
        EXPECT_EQ(cTestRecordAction::GetLogCount() == 1, expected[i][0]) << "update " << i + 1;
        EXPECT_EQ((entity->GetUpdateFlags() & gcEntity::kUpdateTimers) != 0, expected[i][1]) << "update " << i + 1;
    }
    EXPECT_EQ(static_cast<int>(entity->GetTimer(values->Get(1))), 0);
}

// An inactive entity's first update sends message 12 and leaves the other
// bits waiting.
TEST_F(EntityFrameTest, AnInactiveEntityGreetsAndKeepsItsOtherFlags)
{
    LoggingEntity* entity = Logged(FrameTemplate());
    entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagControlledOnEveryPeer);
    const uint32_t before = entity->GetUpdateFlags();
    entity->Update(20);
    EXPECT_EQ(entity->messages, (std::vector<int>{gcStateMessages::kInitialUpdate, 56}));
    EXPECT_EQ(entity->GetUpdateFlags(), before & ~gcEntity::kUpdateFirst);
    EXPECT_EQ(static_cast<int>(entity->GetAge()), 0);
}

// Destroy with a fade: the model's opacity follows the fade down and the
// entity is deactivated when it reaches 0.
TEST_F(EntityFrameTest, DestroyFadesTheModelAndDeactivatesAtZero)
{
    LoggingEntity* entity = Started(FrameTemplate());
    entity->Destroy(40);
    gcEntity::UpdateAll(10);
    EXPECT_FLOAT_EQ(entity->GetModel()->GetOpacity(), 0.75f);
    EXPECT_TRUE(entity->IsActive());
    gcEntity::UpdateAll(20);
    EXPECT_FLOAT_EQ(entity->GetModel()->GetOpacity(), 0.25f);
    gcEntity::UpdateAll(20);
    EXPECT_FALSE(entity->IsActive());
    EXPECT_FLOAT_EQ(entity->GetModel()->GetOpacity(), 0.0f);
    EXPECT_FALSE(entity->GetUpdateFlags() & gcEntity::kUpdateFade);
}

// MoveAll: the controller moves with the scaled step; an entity without a
// physics controller finishes before the physics step; one whose
// controller installed one reacts with the frame step after the step and
// finishes after the contact reports.
TEST_F(EntityFrameTest, MoveAllFinishesEntitiesAroundThePhysicsStep)
{
    ASSERT_TRUE(ePhysics::Initialize());
    gcEntityTemplate* t = FrameTemplate({}, true);
    static LoggingEntity* s_plain;
    static LoggingEntity* s_driven;
    s_plain = Started(t);
    s_driven = Started(t);
    s_plain->SetTimeScale(0.5f);
    s_driven->SetTimeScale(0.5f);
    s_plain->SetPrimaryController(0);
    s_driven->SetPrimaryController(0);
    auto* plainController = static_cast<TestEntityController*>(s_plain->GetPrimaryController());
    auto* drivenController = static_cast<TestEntityController*>(s_driven->GetPrimaryController());
    ASSERT_NE(plainController, nullptr);
    ASSERT_NE(drivenController, nullptr);
    drivenController->InstallPhysics(true);
    gcEntity::UpdateAll(20); // the activation update makes both movable
    ASSERT_TRUE(s_plain->GetEntityFlags() & gcEntity::kFlagMovable);
    TestEntityController::s_hooks.clear();

    s_plain->DirtyUpdateFinalFlag(gcEntity::kFinalChildren);
    s_driven->DirtyUpdateFinalFlag(gcEntity::kFinalChildren);
    eSimulatedContact contact;
    ePhysics::Get()->AddContactEvent(eContactEvent::kTypeStarted, s_driven->GetModel(), contact);
    static int s_seen[3];
    drivenController->onPostPhysics = [] {
        s_seen[0] = static_cast<int>(s_plain->GetFinalUpdateFlags());
        s_seen[1] = static_cast<int>(s_driven->GetFinalUpdateFlags());
        s_seen[2] = ePhysics::Get()->GetNumContactEvents();
    };
    gcEntity::MoveAll(20);
    ASSERT_EQ(TestEntityController::s_hooks.size(), 3u);
    EXPECT_EQ(TestEntityController::s_hooks[0].second, 'M');
    EXPECT_EQ(TestEntityController::s_hooks[1].second, 'M');
    EXPECT_EQ(TestEntityController::s_hooks[2].first, drivenController);
    EXPECT_EQ(TestEntityController::s_hooks[2].second, 'P');
    EXPECT_EQ(TestEntityController::s_steps, (std::vector<int>{10, 10, 20}));
    EXPECT_EQ(s_seen[0], 0) << "the plain entity finished before physics";
    EXPECT_NE(s_seen[1], 0) << "the driven one had not finished";
    EXPECT_EQ(s_seen[2], 1) << "contacts are reported after the controllers react";
    EXPECT_EQ(s_driven->GetFinalUpdateFlags(), 0u);
    EXPECT_EQ(ePhysics::Get()->GetNumContactEvents(), 0);
    ePhysics::Uninitialize();
}

// One frame per case: Move gets the scaled step when it is at least a
// tick, PostPhysicsMove the frame step while the physics-installed flag
// holds after the move; a parented entity does not move.
TEST_F(EntityFrameTest, MoveAllCallsTheControllerByTheFrameRules)
{
    ASSERT_TRUE(ePhysics::Initialize());
    gcEntityTemplate* t = FrameTemplate({}, true);
    LoggingEntity* parent = Started(t);
    static TestEntityController* s_moved;
    struct Case
    {
        const char* name;
        float timeScale;
        bool physics, clearedInMove, parented;
        std::vector<char> hooks;
        std::vector<int> steps;
    } cases[] = {
        {"half speed", 0.5f, true, false, false, {'M', 'P'}, {10, 20}},
        {"plain", 0.5f, false, false, false, {'M'}, {10}},
        {"below a tick", 0.01f, false, false, false, {}, {}},
        {"below a tick, installed", 0.01f, true, false, false, {'P'}, {20}},
        {"flag cleared in the move", 1.0f, true, true, false, {'M'}, {20}},
        {"parented", 1.0f, true, false, true, {}, {}},
    };
    for (const Case& c : cases)
    {
        LoggingEntity* entity = Started(t);
        entity->SetTimeScale(c.timeScale);
        entity->SetPrimaryController(0);
        auto* controller = static_cast<TestEntityController*>(entity->GetPrimaryController());
        ASSERT_NE(controller, nullptr) << c.name;
        gcEntity::UpdateAll(20); // the activation update makes it movable
        ASSERT_TRUE(entity->GetEntityFlags() & gcEntity::kFlagMovable) << c.name;
        controller->InstallPhysics(c.physics);
        s_moved = controller;
        controller->onMove = c.clearedInMove ? +[] { s_moved->InstallPhysics(false); } : nullptr;
        if (c.parented)
            entity->AttachToParent(parent, -1, mOCS::Identity(), true);
        // Only this entity's controller moves among the active ones.
        parent->SetPrimaryController(-1);
        TestEntityController::s_hooks.clear();
        TestEntityController::s_steps.clear();
        gcEntity::MoveAll(20);
        std::vector<char> hooks;
        for (const auto& hook : TestEntityController::s_hooks)
            if (hook.first == controller)
                hooks.push_back(hook.second);
        EXPECT_EQ(hooks, c.hooks) << c.name;
        EXPECT_EQ(TestEntityController::s_steps, c.steps) << c.name;
        entity->Activate(false);
    }
    ePhysics::Uninitialize();
}

// Every row of the contact table: the game event that runs and its four
// arguments; an impact whose impulse is exactly 0 runs nothing.
TEST_F(EntityFrameTest, ContactsRunTheGameEventOfTheirRow)
{
    ASSERT_TRUE(ePhysics::Initialize());
    gcGame* running = gcGame::Get();
    ASSERT_NE(running, nullptr);
    const gcGame::gcGameEvent events[] = {gcGame::kOnContactStartRigidBody, gcGame::kOnContactUpdateRigidBody,
                                          gcGame::kOnContactEndRigidBody, gcGame::kOnContactBiped};
    for (int i = 0; i < 4; ++i)
    {
        auto* action = new (Pool()) FrameRecordAction();
        action->tag = i;
        ScriptBuild::Append(running->GetEvent(events[i]).GetActions(), {action});
    }
    LoggingEntity* entity = Started(FrameTemplate());
    struct Case
    {
        eContactEvent::eContactEventType type;
        int kind;
        uint16_t flags;
        const char* log; // tag (0 start, 1 update, 2 end, 3 biped) and arguments x 10
    };
    const Case cases[] = {
        {eContactEvent::kTypeContinuing, eContactEvent::kKindController, 0x3, "0 40 20 30 30"},
        {eContactEvent::kTypeCharacter, eContactEvent::kKindResting, 0x10, "3 10 0 0 0"},
        {eContactEvent::kTypeCharacter, eContactEvent::kKindResting, 0, "3 0 0 0 0"},
        {eContactEvent::kTypeTouched, eContactEvent::kKindSliding, 0, "0 20 20 40 30"},
        {eContactEvent::kTypeStarted, eContactEvent::kKindRolling, 0, "0 30 20 40 30"},
        {eContactEvent::kTypeContinuing, eContactEvent::kKindResting, 0, "1 0 20 40 30"},
        {eContactEvent::kTypeEnded, eContactEvent::kKindResting, 0x4, "2 0 0 10 0"},
        {eContactEvent::kTypeEnded, eContactEvent::kKindResting, 0x8, "2 0 10 0 0"},
        {eContactEvent::kTypeVoid, eContactEvent::kKindResting, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.log);
        FrameRecordAction::s_log.clear();
        FrameRecordAction::s_objects.clear();
        eSimulatedContact contact;
        contact.m_kind = c.kind;
        eContactEvent& event = const_cast<eContactEvent&>(ePhysics::Get()->GetContactEvent(0));
        ePhysics::Get()->ClearContactEvents();
        ePhysics::Get()->AddContactEvent(eContactEvent::kTypeStarted, entity->GetModel(), contact);
        event.m_type = c.type;
        event.m_magnitude = 2.0f;
        event.m_impulse = 3.0f;
        event.m_relativeImpulse = 4.0f;
        event.m_flags = c.flags;
        gcEntity::ReportAllContacts();
        EXPECT_EQ(FrameRecordAction::s_log.empty() ? std::string() : FrameRecordAction::s_log[0], c.log);
        if (!FrameRecordAction::s_objects.empty())
        {
            EXPECT_EQ(FrameRecordAction::s_objects[0].first, (c.flags & 0x4) ? nullptr : entity);
        }
        EXPECT_EQ(ePhysics::Get()->GetNumContactEvents(), 0);
    }

    // An impact with an impulse of exactly 0 runs nothing; with any other
    // it runs.
    for (float impulse : {0.0f, 0.5f})
    {
        FrameRecordAction::s_log.clear();
        eSimulatedContact contact;
        contact.m_kind = eContactEvent::kKindImpact;
        contact.m_impulse = impulse;
        ePhysics::Get()->AddContactEvent(eContactEvent::kTypeStarted, entity->GetModel(), contact);
        gcEntity::ReportAllContacts();
        EXPECT_EQ(FrameRecordAction::s_log.size(), impulse == 0.0f ? 0u : 1u);
    }
    // Events off: nothing runs, the buffer is emptied all the same.
    {
        gcEventDisable off;
        FrameRecordAction::s_log.clear();
        eSimulatedContact contact;
        ePhysics::Get()->AddContactEvent(eContactEvent::kTypeStarted, entity->GetModel(), contact);
        gcEntity::ReportAllContacts();
        EXPECT_TRUE(FrameRecordAction::s_log.empty());
        EXPECT_EQ(ePhysics::Get()->GetNumContactEvents(), 0);
    }
    for (gcGame::gcGameEvent e : events)
        running->GetEvent(e).GetActions().GetActions().RemoveAll();
    ePhysics::Uninitialize();
}

// The queue: records are delivered at the next pass, a post made during a
// pass waits for the one after, a freed entity's record is dropped without
// disturbing the next, and events off at delivery drop the message.
TEST_F(EntityFrameTest, QueuedMessagesArriveAtTheNextPass)
{
    gcEntity::ProcessQueuedMessages();
    gcEntity::ProcessQueuedMessages();
    gcEntityTemplate* t = FrameTemplate();
    LoggingEntity* a = Started(t);
    LoggingEntity* b = Started(t);
    gcEntity* gone = Spawn(t);
    ASSERT_NE(gone, nullptr);
    Handle(a, values->Get(0), 1);
    Handle(b, values->Get(0), 2);
    Handle(b, values->Get(1), 3);
    Handle(gone, values->Get(0), 9);
    // a's handler posts to b while the queue is being processed.
    auto* poster = new (Pool()) FramePostAction();
    poster->target = b;
    poster->message = values->Get(1);
    a->GetMessageHandlers()[0]->SetEvent(ScriptBuild::Event(Pool(), {ScriptBuild::Record(Pool(), 1), poster}));
    a->Post(values->Get(0), gcEventParams(), gcEventStackData());
    gone->Post(values->Get(0), gcEventParams(), gcEventStackData());
    b->Post(values->Get(0), gcEventParams(), gcEventStackData());
    EXPECT_EQ(gcEntity::s_nMsgQueue, 3);
    delete gone;
    EXPECT_EQ(cTestRecordAction::GetLogCount(), 0) << "nothing runs when posted";
    gcEntity::ProcessQueuedMessages();
    EXPECT_EQ(cTestRecordAction::LogTags(), "1 2");
    EXPECT_EQ(gcEntity::s_nMsgQueue, 1);
    gcEntity::ProcessQueuedMessages();
    EXPECT_EQ(cTestRecordAction::LogTags(), "1 2 3");

    // Posted with events off, delivered when they are on again.
    cTestRecordAction::ClearLog();
    {
        gcEventDisable off;
        b->Post(values->Get(1), gcEventParams(), gcEventStackData());
        EXPECT_EQ(gcEntity::s_nMsgQueue, 1);
    }
    gcEntity::ProcessQueuedMessages();
    EXPECT_EQ(cTestRecordAction::LogTags(), "3");
    // Events off at delivery: dropped.
    cTestRecordAction::ClearLog();
    b->Post(values->Get(1), gcEventParams(), gcEventStackData());
    {
        gcEventDisable off;
        gcEntity::ProcessQueuedMessages();
    }
    gcEntity::ProcessQueuedMessages();
    EXPECT_EQ(cTestRecordAction::GetLogCount(), 0);
}

// A full stream drops that post and every later one until processing has
// emptied it; the records before are delivered; then it takes records
// again.
TEST_F(EntityFrameTest, AFullQueueDropsPostsUntilItIsEmptied)
{
    gcEntity::ProcessQueuedMessages();
    gcEntity::ProcessQueuedMessages();
    LoggingEntity* a = Started(FrameTemplate());
    Handle(a, values->Get(0), 1);
    int posted = 0;
    while (!gcEntity::s_pMsgQueue->HasBufferOverflowed() && posted < 10000)
    {
        a->Post(values->Get(0), gcEventParams(), gcEventStackData());
        ++posted;
    }
    const int kept = gcEntity::s_nMsgQueue;
    EXPECT_EQ(kept, posted - 1);
    cOutStream* full = gcEntity::s_pMsgQueue;
    a->Post(values->Get(0), gcEventParams(), gcEventStackData(1.0f));
    EXPECT_EQ(gcEntity::s_nMsgQueue, kept) << "later posts are dropped too";
    gcEntity::ProcessQueuedMessages();
    EXPECT_EQ(cTestRecordAction::GetLogCount(), kept);
    gcEntity::ProcessQueuedMessages();
    EXPECT_EQ(gcEntity::s_pMsgQueue, full);
    EXPECT_FALSE(full->HasBufferOverflowed());
    a->Post(values->Get(0), gcEventParams(), gcEventStackData());
    EXPECT_EQ(gcEntity::s_nMsgQueue, 1);
    gcEntity::ProcessQueuedMessages();
}

// On a peer that does not control the entity, Send answers 0.0 and runs
// nothing, and Post records nothing.
TEST_F(EntityFrameTest, AnotherPeersEntityNeitherReceivesNorPosts)
{
    gcEntity::ProcessQueuedMessages();
    gcEntity::ProcessQueuedMessages();
    LoggingEntity* a = Started(FrameTemplate());
    Handle(a, values->Get(0), 1);
    a->GetMessageHandlers()[0]->SetEvent(ScriptBuild::Event(Pool(), {ScriptBuild::Return(Pool(), 5.0f)}));
    gcEntity* base = a;
    EXPECT_EQ(base->Send(values->Get(0), gcEventParams(), gcEventStackData()), 5.0f);
    const uint32_t savedFlags = gcNetGame::s_nFlags;
    const int savedClient = gcNetGame::s_nClientId;
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame;
    gcNetGame::s_nClientId = 1;
    a->SetEntityFlags(a->GetEntityFlags() | gcEntity::kFlagNetReplicated);
    EXPECT_FALSE(a->IsLocallyControlled());
    EXPECT_EQ(base->Send(values->Get(0), gcEventParams(), gcEventStackData()), 0.0f);
    a->Post(values->Get(0), gcEventParams(), gcEventStackData());
    EXPECT_EQ(gcEntity::s_nMsgQueue, 0);
    gcNetGame::s_nFlags = savedFlags;
    gcNetGame::s_nClientId = savedClient;
}

// Channels outside the entity's range are ignored; a played channel asks
// the final update to follow it.
TEST_F(EntityFrameTest, SoundsOnlyOnValidChannels)
{
    LoggingEntity* a = Started(FrameTemplate());
    const uint32_t before = a->GetFinalUpdateFlags();
    for (int channel : {-1, a->GetNumSoundChannels()})
    {
        a->PlaySound(channel, cHandleT<eSoundEffect>(), 0, true, nullptr, nullptr, 0, -1);
        a->StopSound(channel, true);
    }
    EXPECT_EQ(a->GetFinalUpdateFlags(), before);
    EXPECT_FALSE(a->IsSoundChannelReplicated(-1));
    EXPECT_FALSE(a->IsSoundChannelReplicated(0));
}

// Layer 0's animation completing reaches the entity as message 14.
TEST_F(EntityFrameTest, AnimationCompletionOnLayerZeroSendsMessage14)
{
    LoggingEntity* a = Started(FrameTemplate());
    a->messages.clear();
    gcEntity::StaticOnAnimationCompleted(a->GetModel(), 0);
    gcEntity::StaticOnAnimationCompleted(a->GetModel(), 2);
    EXPECT_EQ(a->messages, std::vector<int>{gcStateMessages::kAnimationFinished});
}

// Lerps need the common state: without one nothing happens; with one each
// lerp first ends the running one.
TEST_F(EntityFrameTest, LerpsResetTheRunningLerpFirst)
{
    LoggingEntity* none = Started(FrameTemplate());
    ASSERT_EQ(none->GetCommonControllerState(), nullptr);
    none->LerpTo(mOCS::Identity(), 10, true);
    LoggingEntity* a = Started(FrameTemplate({}, true));
    gcEntityControllerCommonState* state = a->GetCommonControllerState();
    ASSERT_NE(state, nullptr);
    state->m_velocity = mVec3(1.0f, 2.0f, 3.0f);
    a->SmoothLerpTo(none, 3, 1.0f, 2.0f, 3.0f, true);
    EXPECT_EQ(state->m_flags & gcEntityControllerCommonState::kLerpMask, 0x1C0u);
    EXPECT_EQ(state->m_lerpEntity.Get(), none);
    EXPECT_EQ(state->m_lerpNode, 3);
    EXPECT_EQ(state->m_lerpVelocity.y, 2.0f);
    a->LerpTo(mOCS::Identity(), 30, false);
    EXPECT_EQ(state->m_flags & gcEntityControllerCommonState::kLerpMask, 0x200u);
    EXPECT_EQ(state->m_lerpNode, -1);
    EXPECT_EQ(state->m_lerpEntity.Get(), nullptr);
    EXPECT_EQ(state->m_lerpSpeed, 0.0f);
    EXPECT_EQ(state->m_lerpVelocity.y, 0.0f);
    EXPECT_EQ(static_cast<int>(state->m_lerpTimeLeft), 30);
    a->SnapTo(a->GetLocalToWorld(), true, true);
    EXPECT_FALSE(state->IsLerping());
    EXPECT_EQ(state->m_velocity.x, 0.0f);
}

// Switching partial controllers on by name asks the update to run them; the
// update keeps asking while one is active.
TEST_F(EntityFrameTest, ActivePartialControllersRunInTheUpdate)
{
    LoggingEntity* a = Started(FrameTemplate({}, true));
    ASSERT_EQ(a->GetNumPartialControllers(), 2);
    a->Update(10);
    EXPECT_FALSE(a->GetUpdateFlags() & gcEntity::kUpdatePartialControllers);
    a->ActivatePartialController(kinds->Get(1), true, 0);
    EXPECT_TRUE(a->GetUpdateFlags() & gcEntity::kUpdatePartialControllers);
    a->Update(10);
    EXPECT_TRUE(a->GetUpdateFlags() & gcEntity::kUpdatePartialControllers) << "one is active";
    a->ActivatePartialController(kinds->Get(1), false, 0);
    a->Update(10);
    EXPECT_FALSE(a->GetUpdateFlags() & gcEntity::kUpdatePartialControllers);
}

// A child is updated only through its parent, with the parent's scaled
// step, and applies its own time scale on top of it.
TEST_F(EntityFrameTest, AChildScalesItsParentsScaledStep)
{
    gcEntityTemplate* t = FrameTemplate();
    LoggingEntity* parent = Started(t);
    LoggingEntity* child = Started(t);
    child->AttachToParent(parent, -1, mOCS::Identity(), true);
    ASSERT_EQ(child->GetParent(), parent);
    parent->SetTimeScale(0.5f);
    child->SetTimeScale(0.5f);
    child->SetTimer(values->Get(0), 100);
    parent->SetTimer(values->Get(0), 100);
    gcEntity::UpdateAll(20);
    EXPECT_EQ(static_cast<int>(parent->GetTimer(values->Get(0))), 90);
    EXPECT_EQ(static_cast<int>(child->GetTimer(values->Get(0))), 95) << "20 x 0.5 x 0.5, once";
    EXPECT_TRUE(parent->GetUpdateFlags() & gcEntity::kUpdateChildren) << "an active child remains";
}

// A rumble shakes the local players' controllers from its start until its
// end, and the schedule is asked for until the rumble is over.
TEST_F(EntityFrameTest, ARumbleRunsFromItsStartToItsEnd)
{
    eConfigBase* savedConfig = eConfigBase::s_pInstance;
    auto config = std::make_unique<eConfigBase>();
    gcPlayer& player = gcPlayer::s_players[0];
    const int savedController = player.GetController();
    const int savedViewport = player.GetViewport();
    player.SetViewport(-1);
    player.SetController(0);
    ASSERT_TRUE(player.HasLocalController());

    EntityFiles::Template block;
    block.geomTemplate = RefTo(model);
    block.rumbleConfigs = ElementsOf(std::vector<EntityFiles::RumbleConfig>{{1, 20, 25, 10.0f, 0.8f, 0.0f}},
                                     EntityFiles::RumbleConfigObject);
    gcEntityTemplate* t = Make<gcEntityTemplate>("Rumbling");
    ASSERT_TRUE(ReadTemplate(t, block));
    LoggingEntity* entity = Started(t);
    // Age after each update of 10, whether the controller rumbles, and
    // whether the schedule is still pending.
    const struct
    {
        int age;
        bool rumbles;
        bool pending;
    } rows[] = {{10, false, true}, {20, false, true}, {30, true, true}, {40, true, true}, {50, false, false}};
    for (const auto& row : rows)
    {
        eInputJoystick::s_state[0].rumbleStrength = 0.0f;
        entity->Update(10);
        EXPECT_EQ(static_cast<int>(entity->GetAge()), row.age);
        EXPECT_EQ(eInputJoystick::s_state[0].rumbleStrength > 0.0f, row.rumbles) << "age " << row.age;
        EXPECT_EQ((entity->GetUpdateFlags() & gcEntity::kUpdateRumbleSchedule) != 0, row.pending)
            << "age " << row.age;
    }
    eInputJoystick::s_state[0].rumbleStrength = 0.0f;
    player.SetController(savedController);
    player.SetViewport(savedViewport);
    config.reset();
    eConfigBase::s_pInstance = savedConfig;
}

// The primary animation is the one layer 0's newest state plays; clearing
// empties the layer and asks the model for a new pose.
TEST_F(EntityFrameTest, ThePrimaryAnimationIsLayerZerosNewest)
{
    LoggingEntity* a = Started(FrameTemplate());
    eDynamicModel* m = a->GetModel();
    EXPECT_EQ(a->GetAnimation().Get(), nullptr) << "a model without layers";
    a->ClearAnimation();
    m->GetAnimationControllers().SetSize(2);
    EXPECT_EQ(a->GetAnimation().Get(), nullptr) << "layer 0 plays nothing";

    eAnimation* walk = Make<eAnimation>("Walk");
    auto* state = cPoolNew<eModelAnimationState>(Pool());
    state->m_animation = cHandleT<eAnimation>(walk);
    state->m_pNext = state->m_pPrev = state;
    m->GetAnimationControllers()[0].m_pCurrent = state;
    m->GetAnimationControllers()[0].m_playCount = 3;
    EXPECT_EQ(a->GetAnimation().Get(), walk);

    m->Update(0, 0);
    a->ClearAnimation();
    EXPECT_EQ(a->GetAnimation().Get(), nullptr);
    EXPECT_EQ(m->GetAnimationControllers()[0].m_playCount, 0);
    EXPECT_TRUE(m->GetUpdateFlags() & eDynamicModel::kUpdatePose);
}
} // namespace
