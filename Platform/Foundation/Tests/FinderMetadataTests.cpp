/*
 * Writes file flags, creation dates and custom icons, reads them back, and checks that failures
 * are reported. Getters for dates and icons return an optional inside an optional: the outer one
 * is empty when reading failed, the inner one when the file simply has no such value. Setters
 * return whether they worked and fill in an error if given one.
 */
#include "FinderMetadata.h"
#include "TemporaryDirectory.h"

#include <cerrno>
#include <gtest/gtest.h>

TEST(FinderMetadata, FlagsAndCreationDateRoundTrip)
{
    TemporaryDirectory folder;
    auto file = folder.writeFile("a.txt", "a");
    EXPECT_EQ(FinderMetadata::isHidden(file), false);
    EXPECT_EQ(FinderMetadata::isExtensionHidden(file), false);
    ASSERT_TRUE(FinderMetadata::setHidden(file, true));
    ASSERT_TRUE(FinderMetadata::setExtensionHidden(file, true));
    EXPECT_EQ(FinderMetadata::isHidden(file), true);
    EXPECT_EQ(FinderMetadata::isExtensionHidden(file), true);
    ASSERT_TRUE(FinderMetadata::setHidden(file, false));
    EXPECT_EQ(FinderMetadata::isHidden(file), false);

    // A fresh file gives a filled outer optional around an empty inner one: the reading worked and
    // no date is set.
    EXPECT_EQ(FinderMetadata::creationDate(file), std::optional<std::optional<Date>>(std::optional<Date> {}));
    ASSERT_TRUE(FinderMetadata::setCreationDate(file, Date::fromUnixTime(86400)));
    auto date = FinderMetadata::creationDate(file);
    ASSERT_TRUE(date && *date);
    EXPECT_DOUBLE_EQ((*date)->timeIntervalSince1970(), 86400);
}

TEST(FinderMetadata, CustomIconsSmallAndLargeAndRemoved)
{
    ScopedPlatformHome home;
    TemporaryDirectory folder;
    auto file = folder.writeFile("a.txt", "a");
    Data small(100, 7);
    // Linux allows at most 65536 bytes in one extended attribute value, so an icon of this size
    // cannot be kept whole in a single one.
    Data large(300000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t>(i * 31);

    EXPECT_EQ(FinderMetadata::customIcon(file), std::optional<std::optional<Data>>(std::optional<Data> {}));
    // Going from small to large and back shows that each icon fully replaces the one before,
    // whatever their sizes.
    for (auto* icon : { &small, &large, &small }) {
        SCOPED_TRACE(icon->size());
        NSError error;
        ASSERT_TRUE(FinderMetadata::setCustomIcon(file, *icon, &error)) << error.localizedDescription;
        auto read = FinderMetadata::customIcon(file);
        ASSERT_TRUE(read && *read);
        EXPECT_EQ(**read, *icon);
    }
    ASSERT_TRUE(FinderMetadata::setCustomIcon(file, std::nullopt));
    EXPECT_EQ(FinderMetadata::customIcon(file), std::optional<std::optional<Data>>(std::optional<Data> {}));
}

TEST(FinderMetadata, FileSystemWithoutUserAttributesIsAnError)
{
    // procfs keeps no user extended attributes.
    const std::string path = "/proc/self/status";
    NSError error;
    EXPECT_FALSE(FinderMetadata::setHidden(path, true, &error));
    EXPECT_NE(error.code, 0);
    // Clearing a flag must fail as well, instead of passing because the flag was never set.
    EXPECT_FALSE(FinderMetadata::setHidden(path, false));
    EXPECT_FALSE(FinderMetadata::setCustomIcon(path, Data(10, 1)));
    EXPECT_FALSE(FinderMetadata::setCustomIcon(path, std::nullopt));
    EXPECT_FALSE(FinderMetadata::setCreationDate(path, Date {}));

    TemporaryDirectory folder;
    // The error still holds the earlier failure, so ENOENT also shows that it is overwritten.
    EXPECT_FALSE(FinderMetadata::setHidden(folder / "missing", true, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_FALSE(FinderMetadata::isHidden(folder / "missing"));
}
