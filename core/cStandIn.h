#pragma once
// Stand-ins: the empty placeholders a stored reference makes for an object
// whose data a file read later holds (cHandle::Read). When that file is read,
// its object takes the stand-in's place (cFactory::LoadInPlaceOf,
// cManager::HandOver): every handle to the stand-in names it from then on,
// and the stand-in leaves its group. When that object goes (its region is
// unloaded), the stand-in holds its handle again and comes back into its
// group, so the object's next load takes its place again.
//
// The stand-in's group and the slot its handle resolves through belong to
// the main thread, which walks the one and resolves the other every frame.
// On a thread whose hand-overs wait (the background loader's), the object
// only takes the stand-in's handle value: the slot keeps naming the stand-in,
// and the group keeps it, until the main thread completes the hand-over
// (likewise a stand-in given back there returns to its group then).
//
// A stand-in whose load is under way on this thread (cLoadUnderWay) does not
// give way again: a file that names itself, read in the place of a stand-in
// (or with stored flags that make the object look like one), names the
// object being loaded.
class cGUID;
class cObject;
class cType;

class cStandIn
{
public:
    // Hand-overs remembered at once (each until its stand-in goes).
    static constexpr int kMaxHandOvers = 1024;

    // Whether the object is a stand-in: marked load-failed, never loaded.
    static bool Is(const cObject* object);
    // A stand-in of exactly this type with this GUID held in a group, holding
    // its own handle, with no object waiting to take its place; null when
    // there is none.
    static cObject* Find(const cType* type, const cGUID& guid);
    // Whether this thread's hand-overs wait for the main thread.
    static void SetHandOversWait(bool wait);
    // Main thread, while no other thread loads: the hand-overs that wait
    // are completed (the object takes the stand-in's slot, the stand-in
    // leaves its group), and the stand-ins given back on another thread
    // return to their groups.
    static void CompleteHandOvers();

    // While it lives, this thread loads object, in the place of standIn when
    // one is given: a stored reference read meanwhile that finds either uses
    // it as it is and never loads its file again.
    class cLoadUnderWay
    {
    public:
        explicit cLoadUnderWay(const cObject* object, const cObject* standIn = nullptr);
        ~cLoadUnderWay();
        cLoadUnderWay(const cLoadUnderWay&) = delete;
        cLoadUnderWay& operator=(const cLoadUnderWay&) = delete;

    private:
        friend class cStandIn;
        const cObject* m_object;
        const cObject* m_standIn;
        cLoadUnderWay* m_outer;
    };
    // Whether this thread is loading the object, or an object in its place.
    static bool IsLoadUnderWay(const cObject* object);
};
