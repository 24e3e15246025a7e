// Any bytes as an object file holding, one after another: a core
// configuration, a named object, an owning array of named objects, an owning
// pointer to a named object and a language subscriber. Every language is
// then chosen with the configuration that was read. Nothing may crash or
// read out of bounds, and the language chosen is always one of the 14.
#include "core/cBaseArray.h"
#include "core/cBasePtr.h"
#include "core/cConfigBase.h"
#include "core/cFile.h"
#include "core/cLanguage.h"
#include "core/cLanguageSubscriber.h"
#include "core/cMemPool.h"
#include "core/cNamed.h"
#include "core/cReadBlock.h"
#include "sdk/dvd/DVD.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// Holds an array and a pointer, as data classes do (they live in a pool).
class cFuzzShelf : public cNamed
{
    C_REFLECTED_CLASS(cFuzzShelf, cNamed)
public:
    explicit cFuzzShelf(cBase* owner = nullptr) : cNamed(owner), items(this), single(this) {}
    void AssignCopy(const cBase*) override {}
    cBaseArrayT<cNamed> items;
    cBasePtrT<cNamed> single;
};

char s_folder[256];

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_folder, ignored);
}

const char* DiscFolder()
{
    if (!s_folder[0])
    {
        const std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-config-XXXXXX").string();
        std::snprintf(s_folder, sizeof s_folder, "%s", pattern.c_str());
        if (!::mkdtemp(s_folder))
            std::snprintf(s_folder, sizeof s_folder, ".");
        else
            std::atexit(RemoveFolder);
        DVDInit();
        DVDHostSetRoot(s_folder);
    }
    return s_folder;
}

void ReadFile()
{
    cDynamicMemPool pool("fuzz config", 256 * 1024, 0);
    cFile file;
    if (!file.Open("input.obj"))
        return;
    cConfigBase* config = static_cast<cConfigBase*>(cConfigBase::New(&pool, nullptr));
    cFuzzShelf* shelf = static_cast<cFuzzShelf*>(cFuzzShelf::New(&pool, nullptr));
    cLanguageSubscriber* list = static_cast<cLanguageSubscriber*>(cLanguageSubscriber::New(&pool, nullptr));
    if (config && shelf && list)
    {
        config->Read(file, &pool);
        shelf->Read(file, &pool);
        {
            cReadBlock block(file, 1, true);
            block.Read(shelf->items);
            block.Read(shelf->single);
            block.Skip();
        }
        list->Read(file, &pool);

        for (int language = -1; language <= cLanguage::kNumLanguages; ++language)
        {
            cLanguage::SetLanguage(language);
            if (!cLanguage::IsValid(cLanguage::s_textLanguage))
                std::abort();
            cLanguage::GetLanguageShortName(cLanguage::s_voiceLanguage);
        }
        list->Attach();
        for (int row = 0; row < list->GetCount(); ++row)
            if (list->GetIndex(list->GetItem(row)) != row)
                std::abort();
        list->Detach();
    }
    delete list;
    delete shelf;
    delete config;
}

} // namespace

C_REFLECTED_TYPE(cFuzzShelf, "Fuzz Shelf", 0x7E5D0001, &cFuzzShelf::New, nullptr, nullptr, 0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = std::string(DiscFolder()) + "/input.obj";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    if (size)
        std::fwrite(data, 1, size, out);
    std::fclose(out);
    ReadFile();
    return 0;
}
