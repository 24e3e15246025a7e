// Damaged files for every reader of the stored audio objects: counts the
// block cannot hold, versions the readers do not take and files cut short.
// Each read answers false and leaves the object as it was.
#include "tests/engine/audio/AudioAssetFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace
{
using AudioFiles::DataTrack;
using AudioFiles::Track;

// Prints the state that a refused read must leave alone as one string, so that two calls can be
// compared. The checks are separate ifs, not a chain, so an object that matches a base and a
// derived type adds the fields of both. A type that no branch matches gives an empty string, which
// would make the comparison pass whatever the read did, so a newly covered type needs a branch
// here.
std::string Fields(const cBase* object)
{
    std::ostringstream s;
    if (const auto* d = dynamic_cast<const eSoundData*>(object))
        s << int(d->m_length) << " " << d->m_nChannels << " " << d->m_fVolume << " " << d->m_bLoop << " "
          << d->m_bStreamed << " " << d->m_pPlatform;
    if (const auto* g = dynamic_cast<const eSoundGraph*>(object))
        s << g->m_flags << " " << g->m_eInput << " " << g->m_eOutput << " " << g->m_curve.Get();
    if (const auto* c = dynamic_cast<const eSoundGraphConfig*>(object))
        s << c->m_trackMask << " " << c->m_graph.Get();
    if (const auto* t = dynamic_cast<const eSoundTrack*>(object))
        s << int(t->m_startDelay) << " " << t->m_fVolume << " ";
    if (const auto* t = dynamic_cast<const eSoundTrackData*>(object))
        s << t->m_sample.Get() << " " << t->m_flags << " " << t->m_fCentre << " " << t->m_fMinDistance << " "
          << t->m_channelHeadings.GetSize() << " " << t->m_channelDistances.GetSize() << " " << t->m_nRelative;
    // Only the address of the nested effect is printed. Fields does not follow it, so an effect
    // that contains itself cannot send the recursion round in a circle.
    if (const auto* t = dynamic_cast<const eSoundTrackEffect*>(object))
        s << t->m_effect.Get();
    if (const auto* e = dynamic_cast<const eSoundEffect*>(object))
    {
        s << e->m_flags << " " << e->m_ePlayMode << " " << e->m_parameterDefaults.GetSize() << " "
          << e->m_parameterGlideTimes.GetSize() << " " << e->m_fMinDistance << " " << e->m_group.Get() << " "
          << e->m_channelHeadings.GetSize() << " " << e->m_channelDistances.GetSize() << " " << e->m_nRelative
          << " tracks";
        // Each track gives its address as well as its fields, so a refused read that swapped in an
        // equal new track would still show.
        for (int i = 0; i < e->m_tracks.GetSize(); ++i)
            s << " " << e->m_tracks[i] << ":" << Fields(e->m_tracks[i]);
        s << " bindings";
        for (int i = 0; i < e->m_graphConfigs.GetSize(); ++i)
            s << " " << e->m_graphConfigs[i] << ":" << Fields(e->m_graphConfigs[i]);
    }
    return s.str();
}

class AudioAssetCorruptTest : public AudioAssetFixture
{
protected:
    using Writer = std::function<void(ObjectFileWriter&)>;

    // Every damaged form is refused and changes nothing; so is every cut of
    // the valid form.
    void ExpectRefused(cBase* object, const Writer& valid, const std::vector<std::pair<const char*, Writer>>& damaged)
    {
        ObjectFileWriter good;
        valid(good);
        // The valid read comes first to show that the base form is accepted; otherwise the
        // refusals below could come from a fault common to all forms. A failed ASSERT leaves only
        // this helper, and the calling test goes on with its next object.
        ASSERT_TRUE(object->Read(*Open(good), &m_factory->Pool())) << "the valid form reads";
        // Taken after the valid read, so the object holds loaded values and not just its initial
        // ones when the damaged reads begin.
        const std::string before = Fields(object);
        for (const auto& [what, write] : damaged)
        {
            ObjectFileWriter w;
            write(w);
            EXPECT_FALSE(object->Read(*Open(w), &m_factory->Pool())) << what;
            EXPECT_EQ(Fields(object), before) << what;
        }
        std::vector<uint8_t> bytes = good.Finish();
        // About 40 cuts are spread over a long file: 400 bytes give a step of 10. Below 80 bytes
        // the step is 1 and every length in the range is tried.
        const size_t step = std::max<size_t>(1, bytes.size() / 40);
        // Cuts after the file's own header, up to the trailer word.
        for (size_t n = ObjectFileWriter().Size() + 1; n + 4 < bytes.size(); n += step)
        {
            // The loop bound drops at least five bytes, so each cut loses something before the
            // trailer word as well as the trailer itself.
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(object->Read(*Open(cut), &m_factory->Pool())) << "cut at " << n;
            EXPECT_EQ(Fields(object), before) << "cut at " << n;
        }
    }
};

TEST_F(AudioAssetCorruptTest, EveryReaderRefusesDamagedBlocksAndKeepsWhatItHeld)
{
    // The sample, graph and nested effect have to be in the pool before any block is read, since
    // the blocks below name them by GUID. The objects read into are separate ones.
    eSoundDataMap* sample = Sample(1, 600, 2);
    eSoundGraph* graph = Make<eSoundGraph>(2);
    eSoundEffect* nested = Make<eSoundEffect>(3);

    AudioFiles::SoundData data;
    data.samples = {Encoded()};
    // Copies the valid data, applies one change and captures the copy by value, so the writer
    // stays usable after this call and the shared data stays valid for the next case. graphWith,
    // trackWith and effectWith follow the same pattern.
    auto dataWith = [&](auto change) -> Writer {
        AudioFiles::SoundData d = data;
        change(d);
        return [d](ObjectFileWriter& w) { AudioFiles::SoundDataBlock(w, d); };
    };
    ExpectRefused(Sample(10, 5), dataWith([](auto&) {}),
                  {{"outer version", dataWith([](auto& d) { d.mapVersion = 3; })},
                   {"inner version", dataWith([](auto& d) { d.version = 9; })},
                   {"channels", dataWith([](auto& d) { d.channels = 0x7FFFFFFF; })}});

    AudioFiles::Graph g;
    g.version = 4;
    auto graphWith = [&](auto change) -> Writer {
        AudioFiles::Graph copy = g;
        change(copy);
        return [copy](ObjectFileWriter& w) { AudioFiles::GraphBlock(w, copy); };
    };
    ExpectRefused(Make<eSoundGraph>(11), graphWith([](auto&) {}),
                  {{"version", graphWith([](auto& x) { x.version = 0; })}});

    AudioFiles::GraphBinding b;
    b.graph = graph->GetGUID();
    eSoundGraphConfig binding;
    // With no damaged forms listed, this runs the valid read and the cuts alone.
    ExpectRefused(&binding, [b](ObjectFileWriter& w) { AudioFiles::GraphBindingBlock(w, b); }, {});

    DataTrack t;
    t.version = 9;
    t.sample = sample->GetGUID();
    t.flags = 0x30;
    t.headings = {1.0f, 2.0f};
    t.distances = {1.0f, 2.0f};
    auto trackWith = [&](auto change) -> Writer {
        DataTrack copy = t;
        change(copy);
        return [copy](ObjectFileWriter& w) { AudioFiles::DataTrackBlock(w, copy); };
    };
    eSoundTrackData track;
    ExpectRefused(&track, trackWith([](auto&) {}),
                  {{"heading count", trackWith([](auto& x) { x.headingCount = 1000; })},
                   {"distance count", trackWith([](auto& x) { x.distanceCount = 0xFFFFFFFF; })},
                   {"position count", trackWith([](auto& x) {
                        // The base track is version 9 and has no positions, so this case changes
                        // the version too and stores one position for the false count to
                        // contradict.
                        x.version = 6;
                        x.positions = {{1, 2, 3}};
                        // At 12 bytes for three floats this count needs 0x180000000 bytes; a size
                        // kept in 32 bits would be 0x80000000, which is negative when signed.
                        x.positionCount = 0x20000000;
                    })},
                   {"inner version", trackWith([](auto& x) { x.trackVersion = 3; })},
                   {"outer version", trackWith([](auto& x) { x.version = 11; })}});

    AudioFiles::EffectTrack et;
    et.effect = nested->GetGUID();
    eSoundTrackEffect effectTrack;
    ExpectRefused(&effectTrack, [et](ObjectFileWriter& w) { AudioFiles::EffectTrackBlock(w, et); }, {});

    AudioFiles::Effect e;
    // One track of each kind, reusing the two blocks already read alone above, so that some cuts
    // can fall inside a nested track.
    e.tracks = {{t, std::nullopt}, {et, std::nullopt}};
    e.defaults = {0.5f};
    e.glideTimes = {30.0f};
    AudioFiles::GraphBinding eb = b;
    e.bindings = {eb};
    e.headings = {1.0f};
    e.distances = {0.5f};
    auto effectWith = [&](auto change) -> Writer {
        AudioFiles::Effect copy = e;
        change(copy);
        return [copy](ObjectFileWriter& w) { AudioFiles::EffectBlock(w, copy); };
    };
    ExpectRefused(Make<eSoundEffect>(12), effectWith([](auto&) {}),
                  {{"track count", effectWith([](auto& x) { x.trackCount = 1000; })},
                   {"huge track count", effectWith([](auto& x) { x.trackCount = 0xFFFFFFFF; })},
                   {"default count", effectWith([](auto& x) { x.defaultCount = 0xFFFFFFFF; })},
                   {"glide count", effectWith([](auto& x) { x.glideCount = 11; })},
                   {"default count past the block", effectWith([](auto& x) {
                        // Ten is a small count, unlike the 0xFFFFFFFF above, but only one default
                        // is stored, so a reader that trusted it would run on into whatever
                        // follows.
                        x.version = 2;
                        x.defaultCount = 10;
                    })},
                   {"binding count", effectWith([](auto& x) { x.bindingCount = 0x40000000; })},
                   {"heading count", effectWith([](auto& x) { x.headingCount = 0x40000000; })},
                   {"position count", effectWith([](auto& x) {
                        x.version = 8;
                        x.positions = {{1, 2, 3}};
                        // Chosen for overflow: 0x15555556 times 12 bytes is 0x100000008, which
                        // wraps to 8 in 32 bits, less than the single position stored. A check on
                        // the wrapped size would let the count through.
                        x.positionCount = 0x15555556;
                    })},
                   {"version", effectWith([](auto& x) { x.version = 15; })}});
}
} // namespace
