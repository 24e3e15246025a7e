#pragma once
// The channel through which scripts ask the platform for a system dialog: a
// worker thread that would show the dialog, and one pending request (kind,
// options, the events to run when it is shown and when it is answered, and
// the object they run on). On this console the platform half is empty: the
// thread does nothing and nothing ever answers, so no result is delivered.
//
// One object exists for the whole program (s_instance, built by the game
// area's start-up). Requests are made and answered on the main thread.
#include "core/cHandle.h"
#include "core/cThread.h"

class gcEvent;

class gcSystemUI : public cThread
{
public:
    // The kind of system dialog asked for.
    enum gcUIType : int
    {
        kUITypeNone = 0,
    };

    static constexpr unsigned kStackSize = 2048;

    // A suspended worker of the normal priority class with a 2 KB stack,
    // and no request.
    gcSystemUI();
    ~gcSystemUI() override;

    // Records a request: kind, option count, the default option clamped
    // into the platform's range (GetMinMaxOptions), the events and the
    // object.
    void SetupUIOptions(gcUIType type, int optionCount, int defaultOption, const gcEvent* showEvent,
                        const gcEvent* resultEvent, cHandle object);
    // Runs the show event once (it is cleared first) on the request's
    // object, then starts the worker.
    void Show();
    // Called once a frame by the game: when the platform has answered, the
    // answer is taken, and the result event runs once (it is cleared first)
    // on the request's object with the two results as its first two
    // arguments.
    void DeliverResult();
    // Forgets the request when it names either event: their owner is going
    // away (its action is deleted, or the pool that holds it is reset).
    void DropRequest(const gcEvent* showEvent, const gcEvent* resultEvent);
    // Forgets the request when a pool about to be reset holds either of its
    // events.
    void OnMemPoolReset(const cMemPool* pool, unsigned mark);

    // The platform half; all empty on this console.
    void SetTitle(const char16_t* title);
    void SetMessage(const char16_t* message);
    void SetOption(int option, const char16_t* text);
    void CloseDialog();
    // The range of the default option: -1 to -1 here.
    void GetMinMaxOptions(int* minimum, int* maximum) const;
    // The worker's body: nothing to show here.
    void Run() override;

    gcUIType GetUIType() const { return m_type; }
    int GetOptionCount() const { return m_nOptionCount; }
    int GetDefaultOption() const { return m_nDefaultOption; }
    int GetResult(int i) const { return i == 0 ? m_nResult[0] : m_nResult[1]; }
    bool IsResultReady() const { return m_bResultReady; }
    const gcEvent* GetShowEvent() const { return m_pShowEvent; }
    const gcEvent* GetResultEvent() const { return m_pResultEvent; }
    cHandle GetObject() const { return m_object; }

    static gcSystemUI s_instance;

private:
    gcUIType m_type = kUITypeNone;
    int m_nOptionCount = 0;
    int m_nDefaultOption = 0;
    int m_nResult[2] = {0, -1};
    bool m_bResultReady = false;
    const gcEvent* m_pShowEvent = nullptr;
    const gcEvent* m_pResultEvent = nullptr;
    cHandle m_object;
};
