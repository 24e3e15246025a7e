#pragma once
// The radar widget's instance. At every appearance update of its dialog it
// rebuilds its blips: one per active entity of the node's category (the
// source itself only when the node shows it), up to the node's maximum, in
// the order of the active-entity list; each placed by the entity's offset
// from the source, scaled, turned so that the heading of the source
// player's camera points up, held inside the ellipse that fits the widget,
// and lifted by the height difference. The blips are sorted from the top
// down and drawn, from their draw copies, under the children: the stalk
// joining the ground position to the lifted one, then the blip.
//
// Both blip arrays are sized once, at Reset; the rebuild, the sort and the
// hand-over to the draw copies allocate nothing.
#include "core/cArray.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "math/mVec2.h"
#include "math/mVec3.h"

class eSprite;
class gcUIRadar;

class gcUIRadarInstance : public gcUIWidgetInstance
{
    C_REFLECTED_CLASS(gcUIRadarInstance, gcUIWidgetInstance)
public:
    struct gcRadarBlip
    {
        eSprite* m_sprite = nullptr;      // never null in a blip in use
        eSprite* m_stalkSprite = nullptr; // or none
        mVec2 m_pos{0.0f, 0.0f};          // from the centre: x right, y up
        float m_height = 0.0f;            // drawn at y - height

        // The radar's order: the higher blip first.
        bool operator<(const gcRadarBlip& other) const { return m_pos.y > other.m_pos.y; }
    };

    explicit gcUIRadarInstance(cBase* owner = nullptr) : gcUIWidgetInstance(owner) {}
    ~gcUIRadarInstance() override;

    // With resetBase the widget part first; then, with a radar node, the
    // node's size and both blip arrays at the node's maximum (elements kept
    // up to it, empty blips after). A count past a shortened array is cut
    // to it.
    void Reset(cMemPool* pool, bool resetBase) override;
    // The widget part, then size, count and blips, then the draw copies.
    void AssignCopy(const cBase* source) override;

    mVec2 GetLocalSize() const override { return m_size; }
    // False when the size is unchanged; else pins each axis that changes,
    // stores the size, marks the size and answers true.
    bool SetLocalSize(const mVec2& size) override;
    // The base's appearance update, then the blips rebuilt; the last ones
    // stay when there is no node, template instance, source entity or blip
    // set.
    void OnUpdateAppearance(cTimeValue step, const gcEventStackData& stackData) override;
    // Merges the radar's rectangle into the bounds.
    void OnUpdateSize() override;
    // The blips of the draw copy in order, then the children.
    void OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity) override;
    // The widget's draw state, then size, count and every blip copied.
    void OnUpdateState() override;
    // The size as 8 raw big-endian bytes; the blips are not saved.
    void OnWrite(cOutStream& stream) const override;
    // The same back; false, with nothing changed, for a stream that ends
    // early.
    bool OnRead(cInStream& stream) override;

    // One blip's place: d is the source's position less the entity's;
    // cameraHeading (degrees) turns the radar when given. Inside the ellipse
    // of half axes half, without a camera, the place is the entity's offset
    // from the source, scaled.
    static void Place(const mVec3& d, float scale, const mVec2& half, const float* cameraHeading, mVec2* pos,
                      float* height);

    const mVec2& GetSize() const { return m_size; }
    int GetNumBlips() const { return m_numBlips; }
    const cArray<gcRadarBlip>& GetBlips() const { return m_blips; }
    int GetDrawNumBlips() const { return m_drawNumBlips; }
    const cArray<gcRadarBlip>& GetDrawBlips() const { return m_drawBlips; }

private:
    // The node when it is a radar node, else null.
    const gcUIRadar* GetRadarNode() const;
    void Rebuild();

    mVec2 m_size{0.0f, 0.0f};
    int m_numBlips = 0;
    cArray<gcRadarBlip> m_blips;
    mVec2 m_drawSize{0.0f, 0.0f};
    int m_drawNumBlips = 0;
    cArray<gcRadarBlip> m_drawBlips;
};
