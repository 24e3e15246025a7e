/*
 * Supplies one shared identity matrix, built on the first call and handed out by reference
 * afterwards.
 */
#include "math/mMatrix4.h"

const mMatrix4& mMatrix4::Identity()
{
    static const mMatrix4 identity = [] {
        mMatrix4 m;
        m.row[0].Set(1.0f, 0.0f, 0.0f, 0.0f);
        m.row[1].Set(0.0f, 1.0f, 0.0f, 0.0f);
        m.row[2].Set(0.0f, 0.0f, 1.0f, 0.0f);
        m.row[3].Set(0.0f, 0.0f, 0.0f, 1.0f);
        return m;
    }();
    return identity;
}
