// Rectangle operations for pixel (long) and sub-pixel (double) rectangles.
#include "zt_base.h"

namespace {

// `!(x > 0)` rather than `x <= 0`, so that a width that is not a number counts as empty.
template <class T>
bool isEmpty(const ZTRectT<T> &r) {
    return !(r.width > 0) || !(r.height > 0);
}

template <class T>
T larger(T a, T b) {
    return a > b ? a : b;
}

template <class T>
T smaller(T a, T b) {
    return a < b ? a : b;
}

}  // namespace

template <class T>
void ZTRectT<T>::SetRB(T l, T t, T r, T b) {
    left = l;
    top = t;
    width = r - l + 1;
    height = b - t + 1;
    if (width < 0) {
        left += width;
        width = -width;
    }
    if (height < 0) {
        top += height;
        height = -height;
    }
}

template <class T>
void ZTRectT<T>::Union(T x, T y) {
    if (isEmpty(*this)) {
        *this = ZTRectT{x, y, 1, 1};
        return;
    }
    // A point to the right or below becomes the edge itself (the edge is exclusive).
    T right = larger(left + width, x);
    T bottom = larger(top + height, y);
    left = smaller(left, x);
    top = smaller(top, y);
    width = right - left;
    height = bottom - top;
}

template <class T>
void ZTRectT<T>::Union(const ZTRectT &other) {
    if (isEmpty(*this)) {
        *this = other;
        return;
    }
    if (isEmpty(other)) return;
    T right = larger(left + width, other.left + other.width);
    T bottom = larger(top + height, other.top + other.height);
    left = smaller(left, other.left);
    top = smaller(top, other.top);
    width = right - left;
    height = bottom - top;
}

template <class T>
int ZTRectT<T>::Intersect(const ZTRectT &other) {
    if (isEmpty(*this) || isEmpty(other)) {
        width = height = 0;
        return 0;
    }
    // Horizontal axis first; x is kept even when the vertical axis then finds no overlap.
    const ZTRectT &a = other.left < left ? other : *this;
    const ZTRectT &b = &a == this ? other : *this;
    if (b.left >= a.left + a.width) {
        width = height = 0;
        return 0;
    }
    T newLeft = b.left;
    T newWidth = smaller(a.left + a.width, b.left + b.width) - newLeft;

    const ZTRectT &c = other.top < top ? other : *this;
    const ZTRectT &d = &c == this ? other : *this;
    if (d.top >= c.top + c.height) {
        left = newLeft;
        width = height = 0;
        return 0;
    }
    T newTop = d.top;
    T newHeight = smaller(c.top + c.height, d.top + d.height) - newTop;
    left = newLeft;
    width = newWidth;
    top = newTop;
    height = newHeight;
    return 1;
}

template struct ZTRectT<long>;
template struct ZTRectT<double>;
