/*
 * Supports UI tests with a minimal game, an action and a widget that log what happens to them, and
 * helpers that build and open dialogs. The action logs each evaluation and the widget instance
 * each draw into fixed static arrays; their counts go on past the capacity, so a reader must limit
 * its index to the array size. These logs are shared by all instances and nothing here clears
 * them, so a test has to reset the counts itself.
 */
#include "tests/support/TestUI.h"

#include "core/cManager.h"
#include "core/cReadBlock.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcEvent.h"
#include "game/script/gcReadBlockOf.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIGroup.h"
#include "game/ui/gcUITemplateInstance.h"
#include "tests/support/TestScript.h"

C_REFLECTED_TYPE(cTestUIRecordAction, "Test UI Record", kTestUIRecordActionId, &cTestUIRecordAction::New, nullptr,
                 nullptr, 0)
C_REFLECTED_TYPE(cTestUIWidget, "Test UI Widget", kTestUIWidgetId, &cTestUIWidget::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestUIWidgetInstance, "Test UI Widget Instance", kTestUIWidgetInstanceId,
                 &cTestUIWidgetInstance::New, nullptr, nullptr, 0)

// The game.

TestUIGame::TestUIGame(unsigned dynamicBudget, gcGameGlobals* globals)
    : m_config(std::make_unique<gcConfig>()), m_globals(globals), m_bOwnsGlobals(globals == nullptr)
{
    m_config->m_nGamePoolBudget = 0;
    m_config->m_nGameVideoBudget = 0;
    m_config->m_nGameAudioBudget = 0;
    m_config->m_nLoadingBudget = 0;
    m_config->m_nLoadingVideoBudget = 0;
    m_config->m_nLoadingAudioBudget = 0;
    m_config->m_nDynamicInstanceBudget = dynamicBudget;
    // Globals passed in stay the caller's; only those made here are deleted by the destructor.
    if (!m_globals)
        m_globals = new (&m_pool) gcGameGlobals();
    m_game = new (&m_pool) gcGame(m_globals);
}

TestUIGame::~TestUIGame()
{
    // The game goes first, since it was made with the globals.
    delete m_game;
    if (m_bOwnsGlobals)
        delete m_globals;
}

cMemPool* TestUIGame::GetDynamicPool() const
{
    return m_game ? &m_game->GetDynamicInstancePool() : nullptr;
}

// Recording handlers.

cTestUIRecordAction::Entry cTestUIRecordAction::s_log[kLogCapacity];
int cTestUIRecordAction::s_logCount = 0;

// Without current params the logged object is null, and without stack data the logged argument is
// 0. The answer is returned and, when there is stack data, also stored there as the event's result
// with the return flag.
float cTestUIRecordAction::Evaluate() const
{
    const gcEventParams* params = gcEvent::GetCurParams();
    gcEventStackData* data = gcEvent::GetCurStackData();
    if (s_logCount < kLogCapacity)
        s_log[s_logCount] = {tag, params ? params->m_pObjects[0] : nullptr, data ? data->m_fArguments[0] : 0.0f};
    ++s_logCount;
    if (data)
    {
        data->m_fResult = answer;
        data->m_flags |= gcEventStackData::kFlagReturn;
    }
    return answer;
}

bool cTestUIRecordAction::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock& block) {
        return gcAction::Read(file, pool) && block.Read(tag) && block.Read(answer);
    });
}

void cTestUIRecordAction::AssignCopy(const cBase* source)
{
    gcAction::AssignCopy(source);
    if (source && source->IsA(Type()))
    {
        tag = static_cast<const cTestUIRecordAction*>(source)->tag;
        answer = static_cast<const cTestUIRecordAction*>(source)->answer;
    }
}

// The handler runs an event whose one action is the record, so handling the message adds a log
// entry with this tag and yields the answer.
gcMessageHandler* RecordingHandler(cMemPool* pool, cBase* owner, const cEnumerationValue& message, int tag,
                                   float answer)
{
    auto* handler = static_cast<gcMessageHandler*>(gcMessageHandler::New(pool, owner));
    auto* record = static_cast<cTestUIRecordAction*>(cTestUIRecordAction::New(pool, nullptr));
    record->tag = tag;
    record->answer = answer;
    handler->SetMessage(message);
    handler->SetKind(gcMessageHandler::kRunEvent);
    handler->SetEvent(ScriptBuild::Event(pool, {record}));
    return handler;
}

// The test widget kind.

bool cTestUIWidget::Read(cFile& file, cMemPool* pool)
{
    return gcUIGroup::ReadSizedNode(file, pool, *this, kVersion, size);
}

// Any gcUIWidget is accepted as source: its base part is copied, and the size only when it is a
// test widget too.
void cTestUIWidget::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcUIWidget::Type()))
        return;
    gcUIWidget::operator=(*static_cast<const gcUIWidget*>(source));
    if (source->IsA(Type()))
        size = static_cast<const cTestUIWidget*>(source)->size;
}

const cType* cTestUIWidget::GetInstanceType() const
{
    return cTestUIWidgetInstance::Type();
}

cTestUIWidgetInstance::DrawEntry cTestUIWidgetInstance::s_draws[kDrawLogCapacity];
int cTestUIWidgetInstance::s_drawCount = 0;

void cTestUIWidgetInstance::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcUIWidgetInstance::Type()))
        return;
    gcUIWidgetInstance::operator=(*static_cast<const gcUIWidgetInstance*>(source));
    if (source->IsA(Type()))
        m_size = static_cast<const cTestUIWidgetInstance*>(source)->m_size;
}

void cTestUIWidgetInstance::Reset(cMemPool* pool, bool flag)
{
    const gcUIWidget* node = GetNode();
    // The size is taken from the template node before the base reset runs. A node of another kind
    // leaves the size as it is.
    if (node && node->IsA(cTestUIWidget::Type()))
        m_size = static_cast<const cTestUIWidget*>(node)->size;
    gcUIWidgetInstance::Reset(pool, flag);
}

// Each axis is compared exactly and flagged on its own: going from (10, 20) to (10, 30) sets only
// the height flag, marks the size dirty and returns true. An equal size returns false and marks
// nothing.
bool cTestUIWidgetInstance::SetLocalSize(const mVec2& size)
{
    if (size.x == m_size.x && size.y == m_size.y)
        return false;
    if (size.x != m_size.x)
        SetWidgetFlag(kFlagWidthSet, true);
    if (size.y != m_size.y)
        SetWidgetFlag(kFlagHeightSet, true);
    m_size = size;
    SetDirtySize();
    return true;
}

void cTestUIWidgetInstance::OnPreUpdateSize()
{
    // A size of zero on both axes adds nothing; extending would pull the origin into the bounds.
    // Otherwise the box is centred on the origin in the x-z plane: size (4, 2) spans (-2, 0, -1)
    // to (2, 0, 1).
    if (m_size.x == 0.0f && m_size.y == 0.0f)
        return;
    m_bounds.Extend(mVec3(-0.5f * m_size.x, 0.0f, -0.5f * m_size.y));
    m_bounds.Extend(mVec3(0.5f * m_size.x, 0.0f, 0.5f * m_size.y));
}

void cTestUIWidgetInstance::OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity)
{
    if (s_drawCount < kDrawLogCapacity)
        s_draws[s_drawCount] = {this, world, opacity};
    ++s_drawCount;
    gcUIWidgetInstance::OnDraw(dc, camera, world, opacity);
}

// The last logged draw of the widget wins, and -1 means none was logged. Draws past the log's
// capacity are counted but cannot be found here.
float cTestUIWidgetInstance::DrawnOpacity(const gcUIWidgetInstance* widget)
{
    float opacity = -1.0f;
    for (int i = 0; i < s_drawCount && i < kDrawLogCapacity; ++i)
        if (s_draws[i].widget == widget)
            opacity = s_draws[i].opacity;
    return opacity;
}

void UIBuild::AddDrawnChild(gcUITemplateInstance& instance, gcUIWidgetInstance& widget)
{
    gcUIWidgetInstance* root = instance.GetRootWidget();
    root->AddWidget(&widget);
    widget.SetWidgetFlag(gcUIWidgetInstance::kFlagVisible | gcUIWidgetInstance::kFlagShown, true);
    // The child's state is updated after its flags are set and before the root's.
    widget.OnUpdateState();
    root->OnUpdateState();
}

TestDialogTemplate::TestDialogTemplate(cMemPool* pool, uint32_t flags)
{
    static uint32_t s_serial = 0;
    m_template = cPoolNew<gcUIDialog>(pool, static_cast<cBase*>(nullptr));
    // The serial is raised for every template and never reset, so templates added to the manager
    // in one run get different GUIDs, starting at 1.
    m_template->SetGUID(cGUID(0x7E57D1A1, ++s_serial));
    m_template->SetName("Test dialog");
    m_template->SetDialogFlags(flags);
    cManager::Add(m_template);
    m_template->Reset(pool, true);
}

TestDialogTemplate::~TestDialogTemplate()
{
    delete m_template;
}

TestPausingDialog::TestPausingDialog(cMemPool* pool)
    : m_pool(pool), m_template(pool, gcUIDialog::kFlagModal | gcUIDialog::kFlagNeverFocused)
{
}

// Asking for the state the dialog is already in does nothing. The dialog is set up and opened
// once: for the calls true, false, true, the first opens it, the second detaches it and the third
// just attaches it again, without a second reset or OnOpened. The ui is therefore used only by the
// call that opens it.
void TestPausingDialog::Set(gcUI& ui, bool pausing)
{
    if (pausing == m_dialog.IsAttached())
        return;
    if (!pausing)
    {
        m_dialog.Detach();
        return;
    }
    if (m_bOpened)
    {
        m_dialog.AttachTo(nullptr);
        return;
    }
    m_bOpened = true;
    m_dialog.SetTemplate(m_template.Get());
    m_dialog.Reset(m_pool, true);
    const gcEventParams params(&m_dialog);
    m_dialog.OnOpened(&ui, nullptr, nullptr, params, gcEventStackData());
}

void UIBuild::OpenForDrawing(gcUI& ui, gcUIDialogInstance& dialog, uint32_t rootState)
{
    // Shown, so that the open leaves its children shown.
    gcUIWidgetInstance* root = dialog.GetRootWidget();
    root->SetWidgetFlag(gcUIWidgetInstance::kFlagShown | gcUIWidgetInstance::kFlagVisible, true);
    const gcEventParams params(&dialog);
    dialog.OnOpened(&ui, nullptr, nullptr, params, gcEventStackData());
    // The copy is made while the root still has the flags from opening. Only then are visible and
    // not-drawn cleared and rootState put on, so a rootState of 0 leaves the root with neither of
    // them, though still flagged as shown.
    ui.CopyUpdateToDrawState();
    root->SetWidgetFlag(gcUIWidgetInstance::kFlagVisible | gcUIWidgetInstance::kFlagNotDrawn, false);
    root->SetWidgetFlag(static_cast<int>(rootState), true);
    root->OnUpdateState();
}
