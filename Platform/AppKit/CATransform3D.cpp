#include "CATransform3D.h"

#include <array>
#include <cmath>

namespace {

using Matrix = std::array<CGFloat, 16>;

Matrix toArray(const CATransform3D& t)
{
    return { t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24, t.m31, t.m32, t.m33, t.m34, t.m41, t.m42, t.m43,
        t.m44 };
}

CATransform3D fromArray(const Matrix& m)
{
    return { m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15] };
}

} // namespace

bool CATransform3DIsIdentity(const CATransform3D& t) { return t == CATransform3DIdentity; }

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz)
{
    CATransform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz)
{
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z)
{
    CGFloat length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return CATransform3DIdentity;
    x /= length;
    y /= length;
    z /= length;
    CGFloat c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    CATransform3D t;
    t.m11 = c + k * x * x;
    t.m12 = k * x * y + s * z;
    t.m13 = k * x * z - s * y;
    t.m21 = k * x * y - s * z;
    t.m22 = c + k * y * y;
    t.m23 = k * y * z + s * x;
    t.m31 = k * x * z + s * y;
    t.m32 = k * y * z - s * x;
    t.m33 = c + k * z * z;
    return t;
}

CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b)
{
    auto ma = toArray(a), mb = toArray(b);
    Matrix result {};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            CGFloat sum = 0;
            for (int i = 0; i < 4; ++i)
                sum += ma[row * 4 + i] * mb[i * 4 + column];
            result[row * 4 + column] = sum;
        }
    return fromArray(result);
}

CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz)
{
    return CATransform3DConcat(CATransform3DMakeTranslation(tx, ty, tz), t);
}

CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz)
{
    return CATransform3DConcat(CATransform3DMakeScale(sx, sy, sz), t);
}

CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z)
{
    return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}

CATransform3D CATransform3DInvert(const CATransform3D& t)
{
    // Gauss-Jordan elimination with partial pivoting.
    auto m = toArray(t);
    Matrix inverse = toArray(CATransform3DIdentity);
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::abs(m[row * 4 + column]) > std::abs(m[pivot * 4 + column]))
                pivot = row;
        if (std::abs(m[pivot * 4 + column]) < 1e-12)
            return t;
        for (int i = 0; i < 4; ++i) {
            std::swap(m[column * 4 + i], m[pivot * 4 + i]);
            std::swap(inverse[column * 4 + i], inverse[pivot * 4 + i]);
        }
        CGFloat scale = m[column * 4 + column];
        for (int i = 0; i < 4; ++i) {
            m[column * 4 + i] /= scale;
            inverse[column * 4 + i] /= scale;
        }
        for (int row = 0; row < 4; ++row) {
            if (row == column)
                continue;
            CGFloat factor = m[row * 4 + column];
            for (int i = 0; i < 4; ++i) {
                m[row * 4 + i] -= factor * m[column * 4 + i];
                inverse[row * 4 + i] -= factor * inverse[column * 4 + i];
            }
        }
    }
    return fromArray(inverse);
}

CATransform3D CATransform3DMakeAffineTransform(const CGAffineTransform& a)
{
    CATransform3D t;
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

bool CATransform3DIsAffine(const CATransform3D& t)
{
    return t.m13 == 0 && t.m14 == 0 && t.m23 == 0 && t.m24 == 0 && t.m31 == 0 && t.m32 == 0 && t.m33 == 1 && t.m34 == 0
        && t.m43 == 0 && t.m44 == 1;
}

CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t)
{
    return { t.m11, t.m12, t.m21, t.m22, t.m41, t.m42 };
}
