#pragma once
// The common primary sources of object references: where in the running
// event's frame (or in the data) a reference finds its object, how each is
// resolved and how each is shown in script text.
//
//   0      nothing                               "<none>"
//   1-4    parameter object 0-3                  the event's slot label, else "???"
//   5      the iterator object                   "<Iterator>"
//   6      object slot 0                         the event's slot label, else "???"
//   7      the explicit object (a stored handle) "???"
//   8-11   object slots 1-4                      the event's slot label, else "???"
//   other  nothing                               "???"
//
// The explicit object sits at 7, between object slots 0 and 1.
#include "core/cHandle.h"

#include <cstdint>

class cBase;
class cObject;
class cReadBlock;
class cType;

class gcDesiredObjectHelper
{
public:
    enum gcPrimary : int32_t
    {
        kNone = 0,
        kParam0 = 1,
        kParam1 = 2,
        kParam2 = 3,
        kParam3 = 4,
        kIterator = 5,
        kObject0 = 6,
        kExplicit = 7,
        kObject1 = 8,
        kObject2 = 9,
        kObject3 = 10,
        kObject4 = 11,
    };

    // The stored selection of a reference of the common shape: a primary
    // source and the explicit object of source 7.
    struct gcSelection
    {
        gcPrimary m_primary = kNone;
        cHandle m_explicit;

        // The selection's nested block (any version): the primary source as
        // a 32-bit number, then the explicit object as a stored handle (read
        // in the pool that holds the selection, or passed over when
        // keepExplicit is false, which leaves the explicit object empty).
        // False, with the selection unchanged, when the data ended or the
        // block is broken.
        bool Read(cReadBlock& block, bool keepExplicit = true);
        // The object of the primary source, of the wanted type or null.
        cObject* Get(const cType* wanted, bool flag) const;
    };

    gcDesiredObjectHelper() = delete;

    // The object a primary source selects in the current frame (the
    // explicit handle for source 7), returned only when it is a stored
    // object whose type derives from wanted; null otherwise, outside a
    // running event, and for sources outside 1-11. The flag changes
    // nothing.
    static cObject* GetDesiredObject(gcPrimary primary, cHandle explicitObject, const cType* wanted, bool flag);
    // The object a frame source (1-6, 8-11) holds in the current frame,
    // whatever its class; null for other sources and outside a running
    // event.
    static cBase* GetFrameObject(int primary);
    // The text of a primary source (table above); slot labels come from the
    // nearest event up context's owners (context itself excluded).
    static const char* GetPrimaryText(gcPrimary primary, const cBase* context);
    // The label of frame slot (gcEvent::eSlotLabel numbering) of the nearest
    // event up context's owners, when it has a non-empty one; else "???".
    static const char* GetSlotLabelText(const cBase* context, int slot);
};
