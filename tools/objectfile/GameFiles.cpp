/*
 * Builds the blocks of a game, its settings, its named sets and its loading screens, and wraps
 * games and loading screens into stand-alone files. The version passed in picks which fields are
 * written, and their order is the format itself, so moving a call changes the stored layout. A
 * game block runs from groups, maps and screens through the settings block to the events and the
 * surface table. Slots with nothing to refer to are filled with an empty reference instead of
 * being left out.
 */
#include "tools/objectfile/GameFiles.h"

#include "game/runtime/gcGame.h"
#include "game/runtime/gcLoadingScreen.h"
#include "tools/objectfile/SurfaceFiles.h"

namespace GameFiles
{
namespace
{
// Index -1 marks the empty reference; the handles to real objects in this code use 0 and pass true
// as the last argument.
void NoReference(ObjectFileWriter& w)
{
    w.StoredHandle(-1, 0, 0, 0, 0, "", false);
}

void Groups(ObjectFileWriter& w, const std::vector<GroupList>& groups)
{
    w.S32(static_cast<int32_t>(groups.size()));
    for (const GroupList& g : groups)
    {
        w.Bool(true).U32(g.groupTypeId);
        w.BeginBlock(1).BeginBlock(1);
        // Listed to be loaded: an object stored in a file of its own is read
        // from there.
        for (const cGUID& object : g.objects)
        {
            w.Bool(true);
            w.StoredHandle(0, g.objectTypeId, object.m_high, object.m_low, 0, "", true);
        }
        // The objects have no count: a true precedes each one and this false ends the list. Two
        // objects give true, handle, true, handle, false; an empty group gives just the false.
        w.Bool(false);
        w.EndBlock().EndBlock();
    }
}

void Guids(ObjectFileWriter& w, const std::vector<cGUID>& guids)
{
    w.U32(static_cast<uint32_t>(guids.size()));
    for (const cGUID& g : guids)
        w.Guid(g.m_high, g.m_low);
}
} // namespace

void StringReference(ObjectFileWriter& w, const StringRef& r)
{
    UIFiles::Reference(w, r.table);
    w.U32(r.id);
}

namespace
{
// Shared layout of the bool and string sets, which differ only in how values writes one element.
// The enumeration sits in an inner block with a version of its own, closed before the count.
template <class Set, class Values>
void NamedSetBlock(ObjectFileWriter& w, const Set& s, Values values)
{
    w.BeginBlock(s.version);
    w.BeginBlock(s.namedVersion);
    UIFiles::Reference(w, s.enumeration);
    w.EndBlock();
    // An explicit count replaces the real number without changing what follows: a count of 5 with
    // two values stores 5 and then two values.
    w.U32(s.count.value_or(static_cast<uint32_t>(s.values.size())));
    for (const auto& v : s.values)
        values(v);
    w.EndBlock();
}

void TableRefs(ObjectFileWriter& w, const std::vector<UIFiles::Ref>& tables)
{
    w.U32(static_cast<uint32_t>(tables.size()));
    for (const UIFiles::Ref& t : tables)
        UIFiles::Reference(w, t);
}

void SummaryVariables(ObjectFileWriter& w, const Summary& s)
{
    w.S32(s.count.value_or(static_cast<int32_t>(s.values.size())));
    for (const EntryRef& e : s.values)
    {
        UIFiles::Reference(w, e.enumeration);
        w.U32(e.sub);
    }
}

void FloatSets(ObjectFileWriter& w, const std::vector<UIFiles::FloatSet>& sets, std::optional<uint32_t> count)
{
    w.U32(count.value_or(static_cast<uint32_t>(sets.size())));
    for (const UIFiles::FloatSet& s : sets)
        UIFiles::FloatSetObject(w, s);
}

void StringSets(ObjectFileWriter& w, const std::vector<StringSet>& sets)
{
    w.U32(static_cast<uint32_t>(sets.size()));
    for (const StringSet& s : sets)
        StringSetObject(w, s);
}
} // namespace

void BoolSetBlock(ObjectFileWriter& w, const BoolSet& s)
{
    NamedSetBlock(w, s, [&](bool v) { w.Bool(v); });
}

void StringSetBlock(ObjectFileWriter& w, const StringSet& s)
{
    NamedSetBlock(w, s, [&](const StringRef& v) { StringReference(w, v); });
}

void StringSetObject(ObjectFileWriter& w, const StringSet& s)
{
    w.TypeId(kStringSetTypeId);
    StringSetBlock(w, s);
}

void ProfileBlock(ObjectFileWriter& w, std::string_view name, uint32_t version)
{
    w.BeginBlock(version);
    // The inner name block stays at version 1 whatever version the outer block gets.
    w.BeginBlock(1).Name(name, 0).EndBlock();
    w.EndBlock();
}

void SettingsBlock(ObjectFileWriter& w, const Settings& s)
{
    const uint32_t version = s.version;
    w.BeginBlock(version);
    w.S32(s.profiles).S32(s.saveGames);
    if (version >= 8)
        w.S32(s.captureBuffers);
    FloatSets(w, s.profileFloatSets, s.profileFloatSetCount);
    StringSets(w, s.profileStringSets);
    if (version >= 7)
        TableRefs(w, s.profileTables);
    // Save-game sets start at version 5 but both table lists only at 7, so versions 5 and 6 store
    // the sets with no tables between or after them.
    if (version >= 5)
    {
        FloatSets(w, s.saveGameFloatSets, std::nullopt);
        StringSets(w, s.saveGameStringSets);
    }
    if (version >= 7)
        TableRefs(w, s.saveGameTables);
    // The profile summary is in every version and comes after all the sets and tables, not beside
    // the profile's own.
    SummaryVariables(w, s.profileSummary);
    if (version >= 9)
        SummaryVariables(w, s.saveGameSummary);
    if (version >= 6)
    {
        StringReference(w, s.title);
        StringReference(w, s.second);
    }
    w.EndBlock();
}

void GameBlock(ObjectFileWriter& w, const Game& g)
{
    const uint32_t v = g.version;
    w.BeginBlock(v);
    w.BeginBlock(1);
    w.ObjectPart("Game");
    w.EndBlock();
    Groups(w, g.groups);
    Guids(w, g.maps);
    w.Guid(g.start.m_high, g.start.m_low);
    if (v >= 31)
        w.Guid(g.spare.m_high, g.spare.m_low);
    w.Guid(g.defaultScreen.m_high, g.defaultScreen.m_low);
    Guids(w, g.mapScreens);
    // Up to version 33 two more empty references precede the one that all versions store.
    if (v <= 33)
    {
        NoReference(w);
        NoReference(w);
    }
    NoReference(w);
    w.U32(7);
    NoReference(w);
    w.U32(8);
    if (v >= 44)
    {
        // The callback must write its own count first, since the zero is written only in its
        // absence.
        if (g.cinematicGroups)
            g.cinematicGroups(w);
        else
            w.U32(0);
    }
    for (int i = 0; i < 5; ++i)
        NoReference(w);
    SettingsBlock(w, g.settings);
    // The events in their stored order, each with the version it came in.
    static const struct
    {
        int event;
        uint32_t since;
    } kOrder[] = {{0, 30},  {1, 30},  {2, 30},  {3, 39},  {4, 39},  {5, 30},  {6, 30},  {7, 30},  {8, 42},
                  {9, 42},  {10, 30}, {11, 36}, {12, 30}, {13, 30}, {14, 30}, {15, 30}, {16, 30}, {17, 45},
                  {18, 33}, {19, 33}, {20, 30}, {21, 30}, {22, 30}, {23, 30}, {24, 30}, {26, 30}, {27, 30},
                  {28, 30}, {25, 30}, {29, 30}, {30, 30}, {31, 30}, {36, 30}, {37, 30}, {38, 30}, {39, 30},
                  {40, 35}, {41, 46}, {42, 30}, {44, 30}, {43, 30}, {32, 41}, {33, 41}, {34, 41}, {35, 41}};
    // The table's order is not numeric: 25 follows 28, 43 follows 44, and 32 to 35 come last.
    // Version 41, for example, writes all but events 8, 9, 17 and 41. Without a callback each slot
    // still gets a default event with no actions, so the fields behind it keep their place.
    for (const auto& e : kOrder)
        if (v >= e.since)
            ScriptWriter::EventBlock(w, g.event ? g.event(e.event) : ScriptWriter::Event());
    if (v <= 37)
    {
        w.U32(1);
        NoReference(w);
    }
    // Three forms by version: a small block up to 36, an empty reference from 37 to 42, nothing
    // from 43. Version 37 also takes the branch above, so it writes 1 and two empty references in
    // a row.
    if (v <= 36)
        w.BeginBlock(5).U32(0xDEADBEEF).EndBlock();
    else if (v <= 42)
        NoReference(w);
    if (v >= 40)
    {
        if (g.surfaceTable.IsValid())
            w.StoredHandle(0, SurfaceFiles::kSurfacePropertyTableTypeId, g.surfaceTable.m_high, g.surfaceTable.m_low, 0, "", true);
        else
            NoReference(w);
    }
    w.EndBlock();
}

std::vector<uint8_t> GameFile(const cGUID& guid, const Game& g)
{
    // The type id comes from the runtime class, so the file carries the id the game itself uses.
    return ObjectFile(guid.m_high, guid.m_low, gcGame::Type()->GetTypeId(),
                      [&](ObjectFileWriter& w) { GameBlock(w, g); });
}

void LoadingScreenBlock(ObjectFileWriter& w, uint32_t version, const ScriptWriter::Event& started)
{
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.ObjectPart("Screen");
    w.EndBlock();
    if (version >= 2)
        w.S32(0);
    // Before version 3 an empty reference takes the event's place and started is ignored.
    if (version >= 3)
        ScriptWriter::EventBlock(w, started);
    else
        NoReference(w);
    w.EndBlock();
}

std::vector<uint8_t> LoadingScreenFile(const cGUID& guid, uint32_t version, const ScriptWriter::Event& started)
{
    return ObjectFile(guid.m_high, guid.m_low, gcLoadingScreen::Type()->GetTypeId(),
                      [&](ObjectFileWriter& w) { LoadingScreenBlock(w, version, started); });
}
} // namespace GameFiles
