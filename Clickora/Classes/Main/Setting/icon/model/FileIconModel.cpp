/*
 * Builds icon models from raw bytes, stored records or the bundle's images, and writes them back
 * as records. The bytes sit behind a shared pointer to const data, so models, records and the
 * image cache can refer to one copy. Replacing a model's icon swaps its pointer and leaves other
 * holders unchanged.
 */
#include "FileIconModel.h"

#include "JsonRead.h"
#include "NSBundle.h"
#include "NSImage.h"
#include "StringLocal.h"

#include <map>
#include <mutex>

FileIconModel::FileIconModel(Data icon, std::string name, bool enable)
    : FileIconModel(std::make_shared<const Data>(std::move(icon)), std::move(name), enable)
{
}

// A null pointer is replaced by empty data, because icon() dereferences m_icon without a check.
FileIconModel::FileIconModel(std::shared_ptr<const Data> icon, std::string name, bool enable)
    : m_icon(icon ? std::move(icon) : std::make_shared<const Data>())
    , m_name(std::move(name))
    , m_enable(enable)
{
}

namespace {

// The TIFF form of a bundle image, made once per process: bundle images do not change while it runs.
std::shared_ptr<const Data> bundleImageTIFF(const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<const Data>> cache;
    auto bundle = NSBundle::mainBundle();
    std::lock_guard lock(mutex);
    // The reference points into the map, so filling it below stores the result. The lock is held
    // throughout, which makes a second caller wait for the conversion instead of repeating it.
    auto& tiff = cache[{ bundle ? bundle->bundlePath() : std::string(), name }];
    if (!tiff) {
        auto image = NSImage::imageNamed(name);
        auto data = image ? image->TIFFRepresentation() : std::nullopt;
        // A missing or unconvertible image is stored as empty bytes. The entry is then non-null,
        // so the attempt is not repeated.
        tiff = std::make_shared<const Data>(data.value_or(Data {}));
    }
    return tiff;
}

} // namespace

FileIconModel::FileIconModel(const Dictionary& json)
    : m_name(JsonRead::string(json, "name").value_or(""))
    , m_enable(JsonRead::boolean(json, "enable").value_or(false))
{
    // The record's bytes are shared, not copied: a list of icons is megabytes.
    auto found = json.find("icon");
    m_icon
        = found != json.end() && found->second.isData() ? found->second.sharedData() : std::make_shared<const Data>();
}

Dictionary FileIconModel::toJson() const
{
    // The keys and value types must stay those the record constructor accepts; it replaces a value
    // of another type with its default.
    return { { "name", m_name }, { "icon", Value(m_icon) }, { "enable", m_enable } };
}

std::vector<FileIconModelRef> FileIconModel::listFromJson(const std::vector<Dictionary>& json)
{
    return listFromJson(JsonRead::entriesOf(json));
}

std::vector<FileIconModelRef> FileIconModel::listFromJson(const std::vector<const Dictionary*>& json)
{
    return JsonRead::records<FileIconModel>(json);
}

std::vector<FileIconModelRef> FileIconModel::defaultList()
{
    struct Entry {
        const char* image;
        const char* name;
        // Whether the name goes through String::local(); the others are used exactly as written.
        bool lookedUp;
    };
    static const Entry entries[] = {
        { "App", "App", false },
        { "Apple", "Apple", false },
        { "Book", "Book", true },
        { "Calendar", "Calendar", true },
        { "Cloud", "Cloud", true },
        { "Excel", "Excel", false },
        { "File", "File", true },
        { "Google", "Google", true },
        { "Mac_OS1", "Mac OS1", false },
        { "Mac_OS2", "Mac OS2", false },
        { "Mac", "Mac", false },
        { "Mail", "Mail", true },
        { "Music", "Music", true },
        { "Pages", "Pages", false },
        { "Picture", "Picture", true },
        { "PPT", "PPT", false },
        { "QQ", "QQ", false },
        { "Video", "Video", true },
        { "WeChat", "WeChat", true },
        { "Word", "Word", false },
    };
    std::vector<FileIconModelRef> list;
    for (auto& entry : entries) {
        // The models are new at each call, so editing one leaves later defaults alone, while the
        // image bytes come from the shared cache.
        list.push_back(makeObject<FileIconModel>(bundleImageTIFF(entry.image),
            entry.lookedUp ? String::local(entry.name) : std::string(entry.name), true));
    }
    return list;
}
