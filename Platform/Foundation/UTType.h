#pragma once

#include <optional>
#include <string>
#include <vector>

// Identifiers of the common types, in Core Services form.
inline constexpr const char* kUTTypeItem = "public.item";
inline constexpr const char* kUTTypeData = "public.data";
inline constexpr const char* kUTTypeContent = "public.content";
inline constexpr const char* kUTTypeDirectory = "public.directory";
inline constexpr const char* kUTTypeFolder = "public.folder";
inline constexpr const char* kUTTypeText = "public.text";
inline constexpr const char* kUTTypePlainText = "public.plain-text";
inline constexpr const char* kUTTypeJSON = "public.json";
inline constexpr const char* kUTTypeImage = "public.image";
inline constexpr const char* kUTTypeJPEG = "public.jpeg";
inline constexpr const char* kUTTypeJPEG2000 = "public.jpeg-2000";
inline constexpr const char* kUTTypePNG = "public.png";
inline constexpr const char* kUTTypeTIFF = "public.tiff";
inline constexpr const char* kUTTypeAppleICNS = "com.apple.icns";
inline constexpr const char* kUTTypePDF = "com.adobe.pdf";
inline constexpr const char* kUTTypeArchive = "public.archive";
inline constexpr const char* kUTTypeZipArchive = "public.zip-archive";
inline constexpr const char* kUTTypeMovie = "public.movie";
inline constexpr const char* kUTTypeAudio = "public.audio";
inline constexpr const char* kUTTypeMPEG4 = "public.mpeg-4";
inline constexpr const char* kUTTypeMP3 = "public.mp3";
inline constexpr const char* kUTTypeApplicationBundle = "com.apple.application-bundle";

inline constexpr const char* kUTTagClassFilenameExtension = "public.filename-extension";

// A uniform type from the platform's fixed type table (not the machine's MIME database, so answers are
// the same on every machine): identifiers, their file-name extensions and what each conforms to.
// An extension the table does not know gets a dynamic type ("dyn." identifier) that conforms to the
// requested supertype only, as the platform does. Identifiers compare without regard to letter case.
// An immutable value; safe on any thread.
class UTType {
public:
    // The declared type of the identifier, or nullopt.
    static std::optional<UTType> typeWithIdentifier(const std::string& identifier);
    // The type that the extension (letter case ignored, no leading ".") names and that conforms to the
    // supertype; a dynamic type when the table has none; nullopt for an empty extension or an unknown
    // supertype.
    static std::optional<UTType> typeWithFilenameExtension(
        const std::string& filenameExtension, const std::string& conformingTo = kUTTypeData);

    const std::string& identifier() const { return m_identifier; }
    bool isDynamic() const { return m_dynamic; }
    bool isDeclared() const { return !m_dynamic; }
    // The first extension of the type, or nullopt.
    std::optional<std::string> preferredFilenameExtension() const;
    // Every type this one conforms to (itself excluded), nearest first.
    std::vector<std::string> supertypes() const;
    bool conformsTo(const UTType& type) const;

    bool operator==(const UTType& other) const;

private:
    UTType(std::string identifier, bool dynamic, std::string dynamicSupertype = {});

    std::string m_identifier;
    bool m_dynamic { false };
    std::string m_dynamicSupertype;
};

// Core Services: the preferred identifier of a tag (only kUTTagClassFilenameExtension is known), or a
// dynamic identifier; nullopt for an empty tag or an unknown tag class. A conformance hint restricts the
// answer to types that conform to it.
std::optional<std::string> UTTypeCreatePreferredIdentifierForTag(
    const std::string& tagClass, const std::string& tag, const std::optional<std::string>& conformingTo = {});
// Whether the identifier's type is the other one or conforms to it (dynamic identifiers conform only to
// themselves).
bool UTTypeConformsTo(const std::string& identifier, const std::string& conformsToIdentifier);
