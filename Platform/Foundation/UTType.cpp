/*
 * Answers questions about uniform types from a table compiled into the program. The table lists
 * direct supertypes and extensions; an index built from it on first use finds declarations by
 * identifier or by extension, and a breadth-first walk over the direct supertypes gives full
 * conformance. The UTType class and the two free functions both rest on these helpers. Extensions
 * without a suitable declaration get an identifier made from their own bytes. After construction
 * the table and index are only read, so lookups need no lock.
 */
#include "UTType.h"

#include <algorithm>
#include <deque>
#include <fmt/format.h>
#include <map>
#include <set>

namespace {

// One row of the table. Extensions are written in lower case without a dot, since lookups search
// for the lower-cased form, and the first one listed is the preferred one. Supertypes must be
// spelled exactly as in their own rows, because the walk in closure() recognises repeats by exact
// spelling.
struct Declaration {
    const char* identifier;
    std::vector<const char*> conformsTo;
    std::vector<const char*> extensions;
};

// The type table. Direct supertypes only; conformance is their transitive closure.
const std::vector<Declaration>& declarations()
{
    // The index keeps pointers to these rows, so the vector must stay unchanged once built. Row
    // order matters as well: if two rows claim the same extension, the earlier one is tried first.
    // Rows may name supertypes that are declared further down, as the Office formats do with
    // public.zip-archive, because names are resolved only at lookup.
    static const std::vector<Declaration> table = {
        // Roots and physical kinds.
        { "public.item", {}, {} },
        { "public.content", {}, {} },
        { "public.composite-content", { "public.content" }, {} },
        { "public.data", { "public.item" }, {} },
        { "public.directory", { "public.item" }, {} },
        { "public.folder", { "public.directory" }, {} },
        { "public.volume", { "public.folder" }, {} },
        { "public.symlink", { "public.item" }, {} },
        { "public.executable", { "public.item" }, {} },
        { "com.apple.package", { "public.directory" }, {} },
        { "com.apple.bundle", { "public.directory" }, { "bundle" } },
        { "com.apple.application", { "public.executable" }, {} },
        { "com.apple.application-bundle", { "com.apple.application", "com.apple.bundle", "com.apple.package" },
            { "app" } },
        { "com.apple.application-and-system-extension", { "com.apple.bundle", "com.apple.package" }, { "appex" } },
        { "com.apple.framework", { "com.apple.bundle" }, { "framework" } },
        { "com.apple.property-list", { "public.data" }, { "plist" } },

        // Text.
        { "public.text", { "public.data", "public.content" }, {} },
        { "public.plain-text", { "public.text" }, { "txt", "text" } },
        { "public.utf8-plain-text", { "public.plain-text" }, {} },
        { "net.daringfireball.markdown", { "public.plain-text" }, { "md", "markdown" } },
        { "public.rtf", { "public.text" }, { "rtf" } },
        { "public.html", { "public.text" }, { "html", "htm" } },
        { "public.xml", { "public.text" }, { "xml" } },
        { "public.json", { "public.text" }, { "json" } },
        { "public.yaml", { "public.text" }, { "yaml", "yml" } },
        { "public.delimited-values-text", { "public.text" }, {} },
        { "public.comma-separated-values-text", { "public.delimited-values-text" }, { "csv" } },
        { "com.apple.log", { "public.plain-text" }, { "log" } },
        { "com.apple.xcode.strings-text", { "public.text" }, { "strings" } },
        { "public.source-code", { "public.plain-text" }, {} },
        { "public.c-source", { "public.source-code" }, { "c" } },
        { "public.c-header", { "public.source-code" }, { "h" } },
        { "public.c-plus-plus-source", { "public.source-code" }, { "cpp", "cc", "cxx" } },
        { "public.objective-c-source", { "public.source-code" }, { "m" } },
        { "public.swift-source", { "public.source-code" }, { "swift" } },
        { "public.script", { "public.source-code" }, {} },
        { "public.shell-script", { "public.script" }, { "sh", "command" } },
        { "public.python-script", { "public.script" }, { "py" } },
        { "com.netscape.javascript-source", { "public.source-code", "public.executable" }, { "js" } },

        // Images.
        { "public.image", { "public.data", "public.content" }, {} },
        { "public.jpeg", { "public.image" }, { "jpeg", "jpg", "jpe" } },
        { "public.jpeg-2000", { "public.image" }, { "jp2", "j2k", "jpf", "jpx" } },
        { "public.png", { "public.image" }, { "png" } },
        { "public.tiff", { "public.image" }, { "tiff", "tif" } },
        { "public.heif-standard", { "public.image" }, {} },
        { "public.heic", { "public.heif-standard" }, { "heic" } },
        { "public.heif", { "public.heif-standard" }, { "heif" } },
        { "org.webmproject.webp", { "public.image" }, { "webp" } },
        { "com.compuserve.gif", { "public.image" }, { "gif" } },
        { "com.microsoft.bmp", { "public.image" }, { "bmp" } },
        { "com.microsoft.ico", { "public.image" }, { "ico" } },
        { "com.apple.icns", { "public.image" }, { "icns" } },
        { "public.svg-image", { "public.image" }, { "svg" } },
        { "com.adobe.photoshop-image", { "public.image" }, { "psd" } },

        // Documents.
        { "com.adobe.pdf", { "public.data", "public.composite-content" }, { "pdf" } },
        { "com.microsoft.word.doc", { "public.data", "public.composite-content" }, { "doc" } },
        { "com.microsoft.excel.xls", { "public.data", "public.composite-content" }, { "xls" } },
        { "com.microsoft.powerpoint.ppt", { "public.data", "public.composite-content" }, { "ppt" } },
        { "org.openxmlformats.openxml", { "public.zip-archive" }, {} },
        { "org.openxmlformats.wordprocessingml.document", { "org.openxmlformats.openxml", "public.composite-content" },
            { "docx" } },
        { "org.openxmlformats.spreadsheetml.sheet", { "org.openxmlformats.openxml", "public.composite-content" },
            { "xlsx" } },
        { "org.openxmlformats.presentationml.presentation",
            { "org.openxmlformats.openxml", "public.composite-content" }, { "pptx" } },
        { "com.apple.iwork.pages.sffpages", { "public.data", "public.composite-content" }, { "pages" } },
        { "com.apple.iwork.numbers.sffnumbers", { "public.data", "public.composite-content" }, { "numbers" } },
        { "com.apple.iwork.keynote.sffkey", { "public.data", "public.composite-content" }, { "key" } },
        { "org.idpf.epub-container", { "public.zip-archive", "public.composite-content" }, { "epub" } },

        // Archives and disk images.
        { "public.archive", { "public.data" }, {} },
        { "public.zip-archive", { "public.archive" }, { "zip" } },
        { "org.7-zip.7-zip-archive", { "public.archive" }, { "7z" } },
        { "com.rarlab.rar-archive", { "public.archive" }, { "rar" } },
        { "com.microsoft.cab-archive", { "public.archive" }, { "cab" } },
        { "public.tar-archive", { "public.archive" }, { "tar" } },
        { "org.gnu.gnu-zip-archive", { "public.archive" }, { "gz", "gzip" } },
        { "org.gnu.gnu-zip-tar-archive", { "org.gnu.gnu-zip-archive" }, { "tgz" } },
        { "public.bzip2-archive", { "public.archive" }, { "bz2" } },
        { "org.tukaani.xz-archive", { "public.archive" }, { "xz" } },
        { "public.disk-image", { "public.archive" }, {} },
        { "com.apple.disk-image-udif", { "public.disk-image" }, { "dmg" } },
        { "public.iso-image", { "public.disk-image" }, { "iso" } },
        { "com.apple.installer-package-archive", { "public.archive" }, { "pkg" } },
        { "com.android.package-archive", { "public.zip-archive" }, { "apk" } },
        { "com.sun.java-archive", { "public.zip-archive", "public.executable" }, { "jar" } },
        { "com.microsoft.windows-executable", { "public.data", "public.executable" }, { "exe" } },

        // Audio and video.
        { "public.audiovisual-content", { "public.data", "public.content" }, {} },
        { "public.movie", { "public.audiovisual-content" }, {} },
        { "public.video", { "public.movie" }, {} },
        { "public.audio", { "public.audiovisual-content" }, {} },
        { "public.mpeg-4", { "public.movie" }, { "mp4", "mpeg4" } },
        { "com.apple.quicktime-movie", { "public.movie" }, { "mov", "qt" } },
        { "com.apple.m4v-video", { "public.movie" }, { "m4v" } },
        { "public.avi", { "public.movie" }, { "avi" } },
        { "org.matroska.mkv", { "public.movie" }, { "mkv" } },
        { "public.mp3", { "public.audio" }, { "mp3" } },
        { "public.mpeg-4-audio", { "public.audio" }, { "m4a" } },
        { "com.microsoft.waveform-audio", { "public.audio" }, { "wav" } },
        { "public.aiff-audio", { "public.audio" }, { "aiff", "aif" } },
        { "org.xiph.flac", { "public.audio" }, { "flac" } },

        // Fonts.
        { "public.font", { "public.data", "public.content" }, {} },
        { "public.truetype-ttf-font", { "public.font" }, { "ttf" } },
        { "public.opentype-font", { "public.font" }, { "otf" } },
    };
    return table;
}

// Lower-cases ASCII letters only, whatever the locale. Bytes of multi-byte UTF-8 characters pass
// through unchanged, so "É" and "é" remain different extensions.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); });
    return text;
}

// Lookup maps over the table. They point into the rows and own none of them.
struct Index {
    std::map<std::string, const Declaration*> byIdentifier; // lower-cased
    // A list per extension, so that a request for a certain supertype can pass over the first
    // claimant and take a later one.
    std::map<std::string, std::vector<const Declaration*>> byExtension; // table order
};

const Index& index()
{
    // Initialising a local static is thread-safe in C++, so concurrent first callers wait for one
    // finished index.
    static const Index built = [] {
        Index result;
        for (auto& declaration : declarations()) {
            result.byIdentifier[lowered(declaration.identifier)] = &declaration;
            // Extensions are stored as written; an upper-case one in the table could never be
            // found.
            for (auto* extension : declaration.extensions)
                result.byExtension[extension].push_back(&declaration);
        }
        return result;
    }();
    return built;
}

// Finds a row in any letter case; null for an identifier that the table does not declare, which
// includes dynamic ones.
const Declaration* declaration(const std::string& identifier)
{
    auto& byIdentifier = index().byIdentifier;
    auto it = byIdentifier.find(lowered(identifier));
    return it == byIdentifier.end() ? nullptr : it->second;
}

// Supertypes of a declared type, breadth first, without repetition.
std::vector<std::string> closure(const Declaration& start)
{
    // Nearer levels are added before farther ones. For the docx type the result is openxml,
    // composite-content, zip-archive, content, archive, data, item.
    std::vector<std::string> result;
    // Starting with the type itself keeps it out of its own supertypes and lets the walk end even
    // if the table held a cycle.
    std::set<std::string> seen { start.identifier };
    std::deque<const Declaration*> queue { &start };
    while (!queue.empty()) {
        auto* current = queue.front();
        queue.pop_front();
        for (auto* parent : current->conformsTo) {
            // A supertype can be reached by several paths: an application bundle gets to
            // public.directory through both com.apple.bundle and com.apple.package, but lists it
            // once.
            if (!seen.insert(parent).second)
                continue;
            result.push_back(parent);
            // A supertype without a row of its own is still reported; the walk just goes no
            // further from it.
            if (auto* next = declaration(parent))
                queue.push_back(next);
        }
    }
    return result;
}

bool declaredConforms(const std::string& identifier, const std::string& target)
{
    // Compared before the table is consulted, so an undeclared or dynamic identifier still
    // conforms to itself.
    if (lowered(identifier) == lowered(target))
        return true;
    // Without a row there are no known supertypes, so the answer for any other target is no.
    auto* start = declaration(identifier);
    if (!start)
        return false;
    auto wanted = lowered(target);
    for (auto& super : closure(*start)) {
        if (lowered(super) == wanted)
            return true;
    }
    return false;
}

// Stable and unique per extension: "dyn.e" and the extension's bytes in hex.
std::string dynamicIdentifier(const std::string& extension)
{
    // For "qqq" the result is "dyn.e717171". Callers pass the extension already lower-cased, which
    // makes "QQQ" give the same identifier.
    std::string result = "dyn.e";
    // Reading the bytes as unsigned keeps each one at two hex digits, also above 0x7f: "é" in
    // UTF-8 adds "c3a9".
    for (unsigned char byte : extension)
        result += fmt::format("{:02x}", byte);
    return result;
}

} // namespace

// Private, so instances come from the factory functions below. The supertype is given only for
// dynamic types; declared ones look theirs up in the table.
UTType::UTType(std::string identifier, bool dynamic, std::string dynamicSupertype)
    : m_identifier(std::move(identifier))
    , m_dynamic(dynamic)
    , m_dynamicSupertype(std::move(dynamicSupertype))
{
}

std::optional<UTType> UTType::typeWithIdentifier(const std::string& identifier)
{
    auto* found = declaration(identifier);
    if (!found)
        return std::nullopt;
    // Takes the table's spelling rather than the caller's, so "PUBLIC.JPEG" yields "public.jpeg".
    return UTType(found->identifier, false);
}

std::optional<UTType> UTType::typeWithFilenameExtension(
    const std::string& filenameExtension, const std::string& conformingTo)
{
    // Refusing an undeclared supertype here also guarantees that the lookup further down, which is
    // dereferenced directly, finds a row.
    if (filenameExtension.empty() || !declaration(conformingTo))
        return std::nullopt;
    auto extension = lowered(filenameExtension);
    auto& byExtension = index().byExtension;
    if (auto it = byExtension.find(extension); it != byExtension.end()) {
        // The first claimant in table order that conforms wins. For "app" with public.data, the
        // application bundle reaches public.item but not public.data, so the loop ends without a
        // match and a dynamic type is made.
        for (auto* candidate : it->second) {
            if (declaredConforms(candidate->identifier, conformingTo))
                return UTType(candidate->identifier, false);
        }
    }
    auto super = declaration(conformingTo)->identifier;
    // The identifier encodes the extension alone, so the requested supertype has to travel beside
    // it in the object.
    return UTType(dynamicIdentifier(extension), true, super);
}

std::optional<std::string> UTType::preferredFilenameExtension() const
{
    if (m_dynamic)
        return std::nullopt;
    auto* found = declaration(m_identifier);
    // Abstract types such as public.image are declared without extensions and have no preferred
    // one.
    if (!found || found->extensions.empty())
        return std::nullopt;
    return std::string(found->extensions.front());
}

std::vector<std::string> UTType::supertypes() const
{
    if (m_dynamic) {
        // A dynamic type has no row, so its list is built from the remembered supertype followed
        // by that type's own closure. For public.image this gives public.image, public.data,
        // public.content, public.item.
        std::vector<std::string> result { m_dynamicSupertype };
        if (auto* super = declaration(m_dynamicSupertype)) {
            auto rest = closure(*super);
            result.insert(result.end(), rest.begin(), rest.end());
        }
        return result;
    }
    auto* found = declaration(m_identifier);
    return found ? closure(*found) : std::vector<std::string> {};
}

bool UTType::conformsTo(const UTType& type) const
{
    // supertypes() leaves the type itself out, so equality has to be tested separately.
    if (*this == type)
        return true;
    auto wanted = lowered(type.m_identifier);
    // The list is built anew on each call; code that tests one type against many targets can fetch
    // supertypes() once instead.
    for (auto& super : supertypes()) {
        if (lowered(super) == wanted)
            return true;
    }
    return false;
}

// Only the identifier counts. The dynamic flag and the remembered supertype take no part.
bool UTType::operator==(const UTType& other) const { return lowered(m_identifier) == lowered(other.m_identifier); }

// Unlike typeWithFilenameExtension(), this has no default supertype: "app" without a hint gives
// com.apple.application-bundle, where the class method gives a dynamic type.
std::optional<std::string> UTTypeCreatePreferredIdentifierForTag(
    const std::string& tagClass, const std::string& tag, const std::optional<std::string>& conformingTo)
{
    if (tagClass != kUTTagClassFilenameExtension || tag.empty())
        return std::nullopt;
    auto extension = lowered(tag);
    auto& byExtension = index().byExtension;
    if (auto it = byExtension.find(extension); it != byExtension.end()) {
        for (auto* candidate : it->second) {
            // An undeclared hint matches no candidate and so leads to a dynamic identifier, not to
            // nullopt as in the class method.
            if (!conformingTo || declaredConforms(candidate->identifier, *conformingTo))
                return std::string(candidate->identifier);
        }
    }
    return dynamicIdentifier(extension);
}

bool UTTypeConformsTo(const std::string& identifier, const std::string& conformsToIdentifier)
{
    // Works on identifiers alone, so a dynamic one has lost the supertype that a UTType object
    // would remember.
    return declaredConforms(identifier, conformsToIdentifier);
}
