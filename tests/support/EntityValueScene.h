#pragma once
// A running game for the entity values' tests and benchmark: a template
// (whose entities get the test controller as their selected primary
// controller) declaring a variable set (entries 0-2, entry 2 replicated),
// a timer set, a time-since set and a constant set of small enumerations;
// an active entity of it standing at a frame the test gives, with a node
// model; on request a skin of three sets of each kind, mesh states, and a
// planning state. Network play is put back when the scene goes.
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/material/eSkin.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/TestObjects.h"

#include <vector>

class EntityValueScene
{
public:
    EntityValueScene();
    ~EntityValueScene();
    EntityValueScene(const EntityValueScene&) = delete;
    EntityValueScene& operator=(const EntityValueScene&) = delete;

    bool Ok() const { return m_bOk && scene.Ok(); }

    // A new active entity of the scene's template (another template when
    // given) at frame.
    EntityActionScene::Entity& Walker(const mOCS& frame = mOCS::Identity());
    EntityActionScene::Entity& WalkerOf(gcEntityTemplate* entityTemplate, const mVec3& position);
    // A template of the scene that declares nothing.
    gcEntityTemplate* Plain() { return scene.Template(); }

    // The model gets a skin of three material, collision-mask and surface
    // sets (set 0 of each chosen), and a template whose mesh has count mesh
    // states.
    void GiveSkin(gcEntity& entity);
    void GiveMeshStates(gcEntity& entity, int count);

    // The entity is a copy driven by another peer of a network game (until
    // the scene goes or Local is called).
    static void MakeRemote(gcEntity& entity);
    static void Local(gcEntity& entity);

    // Runs f in an event frame whose first object is entity.
    template <class F>
    void With(gcEntity* entity, F f)
    {
        scene.params = gcEventParams(entity);
        scene.Run(f);
    }

    // Declared first: the stored sets outlive the scene's entities. The
    // scene's own objects (templates, enumerations) are found by stored
    // handles read into the scene's pool.
    cTestFactory factory;
    EntityActionScene scene;
    gcEntityTemplate* walkerTemplate = nullptr;
    // The entries of the declared enumerations.
    std::vector<cEnumerationValue> variables; // 3 entries
    std::vector<cEnumerationValue> timers;    // 2 entries
    std::vector<cEnumerationValue> timeSince; // 2 entries
    std::vector<cEnumerationValue> constants; // 2 entries: 1.5 and -4.0
    // An enumeration no template declares.
    std::vector<cEnumerationValue> undeclared;

private:
    bool m_bOk = true;
    uint32_t m_guids = 0;
    eSkin* m_skin = nullptr;
    eDynamicMesh* m_mesh = nullptr;
    eDynamicModelTemplate* m_modelTemplate = nullptr;
    std::vector<gcEntity*> m_models;
    uint32_t m_savedNetFlags = 0;
    int m_savedClientId = 0;
    cTimeValue m_savedClock;
};
