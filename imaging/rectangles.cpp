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
    x = l;
    y = t;
    width = r - l + 1;
    height = b - t + 1;
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
}

template <class T>
void ZTRectT<T>::Union(T px, T py) {
    if (isEmpty(*this)) {
        *this = ZTRectT{px, py, 1, 1};
        return;
    }
    // A point to the right or below becomes the edge itself (the edge is exclusive).
    T right = larger(x + width, px);
    T bottom = larger(y + height, py);
    x = smaller(x, px);
    y = smaller(y, py);
    width = right - x;
    height = bottom - y;
}

template <class T>
void ZTRectT<T>::Union(const ZTRectT &other) {
    if (isEmpty(*this)) {
        *this = other;
        return;
    }
    if (isEmpty(other)) return;
    T right = larger(x + width, other.x + other.width);
    T bottom = larger(y + height, other.y + other.height);
    x = smaller(x, other.x);
    y = smaller(y, other.y);
    width = right - x;
    height = bottom - y;
}

template <class T>
int ZTRectT<T>::Intersect(const ZTRectT &other) {
    if (isEmpty(*this) || isEmpty(other)) {
        width = height = 0;
        return 0;
    }
    // Horizontal axis first; the new x is kept even when the vertical axis then finds no overlap.
    const ZTRectT &a = other.x < x ? other : *this;
    const ZTRectT &b = &a == this ? other : *this;
    if (b.x >= a.x + a.width) {
        width = height = 0;
        return 0;
    }
    T newLeft = b.x;
    T newWidth = smaller(a.x + a.width, b.x + b.width) - newLeft;

    const ZTRectT &c = other.y < y ? other : *this;
    const ZTRectT &d = &c == this ? other : *this;
    if (d.y >= c.y + c.height) {
        x = newLeft;
        width = height = 0;
        return 0;
    }
    T newTop = d.y;
    T newHeight = smaller(c.y + c.height, d.y + d.height) - newTop;
    x = newLeft;
    width = newWidth;
    y = newTop;
    height = newHeight;
    return 1;
}

template struct ZTRectT<long>;
template struct ZTRectT<double>;
