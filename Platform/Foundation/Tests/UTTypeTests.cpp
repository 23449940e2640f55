/*
 * Checks how file-name extensions and identifiers resolve to uniform types and which supertypes
 * those types conform to. The first test drives a table through both the UTType class and the Core
 * Services style functions, so the two interfaces must agree on each row. The second covers the
 * edges: folder kinds, extensions outside the table, unknown supertypes, empty input and letter
 * case.
 */
#include "UTType.h"

#include <gtest/gtest.h>

TEST(UTType, ExtensionsMapToDeclaredTypesWithConformance)
{
    struct Case {
        const char* extension;
        const char* identifier;
        std::vector<const char*> conformsTo;
        // These are checked through the free function only, whereas the expected supertypes are
        // checked through the class as well.
        std::vector<const char*> doesNotConformTo;
    } cases[] = {
        { "jpg", "public.jpeg", { "public.image", "public.data", "public.item", "public.content" }, { "public.text" } },
        { "JPEG", "public.jpeg", { "public.image" }, {} },
        { "png", "public.png", { "public.image" }, { "public.jpeg" } },
        { "heic", "public.heic", { "public.image" }, {} },
        { "webp", "org.webmproject.webp", { "public.image" }, {} },
        { "icns", "com.apple.icns", { "public.image" }, {} },
        { "jp2", "public.jpeg-2000", { "public.image" }, { "public.jpeg" } },
        { "txt", "public.plain-text", { "public.text", "public.data" }, { "public.image" } },
        { "json", "public.json", { "public.text" }, { "public.plain-text" } },
        { "pdf", "com.adobe.pdf", { "public.data", "public.content" }, { "public.text" } },
        { "zip", "public.zip-archive", { "public.archive" }, {} },
        { "7z", "org.7-zip.7-zip-archive", { "public.archive" }, { "public.zip-archive" } },
        { "docx", "org.openxmlformats.wordprocessingml.document", { "public.zip-archive", "public.archive" }, {} },
        { "dmg", "com.apple.disk-image-udif", { "public.archive" }, {} },
        { "mp4", "public.mpeg-4", { "public.movie", "public.audiovisual-content" }, { "public.audio" } },
        { "mp3", "public.mp3", { "public.audio" }, { "public.movie" } },
        { "pages", "com.apple.iwork.pages.sffpages", { "public.data" }, { "public.archive" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.extension);
        // With no supertype given, public.data is required, so each row must name a type that
        // reaches public.data.
        auto type = UTType::typeWithFilenameExtension(c.extension);
        // Stops the test here on an empty optional, because the following lines dereference it.
        ASSERT_TRUE(type);
        EXPECT_EQ(type->identifier(), c.identifier);
        EXPECT_EQ(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, c.extension), c.identifier);
        for (auto* super : c.conformsTo) {
            // The supertype is dereferenced unchecked, so a new row may list only identifiers that
            // the type table declares.
            EXPECT_TRUE(type->conformsTo(*UTType::typeWithIdentifier(super))) << super;
            EXPECT_TRUE(UTTypeConformsTo(c.identifier, super)) << super;
        }
        for (auto* other : c.doesNotConformTo)
            EXPECT_FALSE(UTTypeConformsTo(c.identifier, other)) << other;
    }
}

TEST(UTType, UnknownExtensionsAndSupertypeRestrictions)
{
    // An application bundle is a folder kind: as data it is unknown, so a dynamic type stands in.
    auto asData = UTType::typeWithFilenameExtension("app");
    ASSERT_TRUE(asData);
    EXPECT_TRUE(asData->isDynamic());
    // Widening the request to public.item lets the declared type match: application bundle,
    // application, executable, item.
    auto asItem = UTType::typeWithFilenameExtension("app", kUTTypeItem);
    ASSERT_TRUE(asItem);
    EXPECT_EQ(asItem->identifier(), kUTTypeApplicationBundle);
    EXPECT_TRUE(UTTypeConformsTo(kUTTypeApplicationBundle, kUTTypeDirectory));

    auto unknown = UTType::typeWithFilenameExtension("qqq");
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->isDynamic());
    EXPECT_TRUE(unknown->conformsTo(*UTType::typeWithIdentifier(kUTTypeData)));
    EXPECT_FALSE(unknown->conformsTo(*UTType::typeWithIdentifier(kUTTypeImage)));
    // The extension is lower-cased before it is encoded, so both spellings give "dyn.e717171".
    EXPECT_EQ(unknown, *UTType::typeWithFilenameExtension("QQQ"));
    auto dynamicIdentifier = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, "qqq");
    ASSERT_TRUE(dynamicIdentifier);
    EXPECT_TRUE(dynamicIdentifier->starts_with("dyn."));
    // The bare string carries no supertype, unlike the UTType object above, so the same type
    // conforms to public.data there but not here.
    EXPECT_FALSE(UTTypeConformsTo(*dynamicIdentifier, kUTTypeData));

    EXPECT_FALSE(UTType::typeWithFilenameExtension(""));
    // An undeclared supertype gives nothing at all, even though "png" itself is known.
    EXPECT_FALSE(UTType::typeWithFilenameExtension("png", "no.such.type"));
    EXPECT_FALSE(UTTypeCreatePreferredIdentifierForTag("public.mime-type", "image/png"));
    EXPECT_FALSE(UTType::typeWithIdentifier("no.such.type"));
    EXPECT_TRUE(UTTypeConformsTo("PUBLIC.JPEG", "public.Image"));
    // "jpeg" comes first in the declaration's extension list; "jpg" maps to the type but is not
    // preferred.
    EXPECT_EQ(UTType::typeWithIdentifier(kUTTypeJPEG)->preferredFilenameExtension(), "jpeg");
}
