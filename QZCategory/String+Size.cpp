/*
 * Measures wrapped text by asking for its bounding rectangle, with the height left practically
 * unbounded so that no line is cut off.
 */
#include "String+Size.h"

#include "NSStringDrawing.h"

#include <limits>

namespace String {

CGSize sizeWith(const std::string& text, CGFloat maxWidth, const std::shared_ptr<NSFont>& font)
{
    return NSStringBoundingRectWithSize(text, { maxWidth, std::numeric_limits<CGFloat>::max() },
        NSStringDrawingUsesLineFragmentOrigin, { .font = font })
        .size;
}

} // namespace String
