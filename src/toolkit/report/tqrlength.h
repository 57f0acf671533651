#pragma once

#include <QtGlobal>

// A length on a report's sheet, in hundredths of a millimetre: the finest step of a report's
// layout (its controls stand at 0.26, 0.53 or 31.49 mm). It is a whole number, so a position
// summed from many bands is exact.
class TQRLength
{
public:
    constexpr TQRLength() = default;

    static constexpr TQRLength fromHundredths(int hundredths) { return TQRLength(hundredths); }
    // Millimetres to the nearest hundredth: 9.53 mm is 953 hundredths, though 9.53 * 100 falls
    // short of 953 in floating point.
    static constexpr TQRLength fromMm(double mm)
    {
        return TQRLength(int(mm < 0 ? mm * 100 - 0.5 : mm * 100 + 0.5));
    }

    constexpr int hundredths() const { return m_hundredths; }
    // In millimetres, for Qt's page layout.
    constexpr qreal mm() const { return m_hundredths / 100.0; }
    // In the dots of a device that has dotsPerInch of them to an inch.
    constexpr qreal dots(qreal dotsPerInch) const { return m_hundredths * dotsPerInch / 2540; }
    // To the nearest whole tenth of a millimetre, a half away from zero: the step in which
    // the position on a report's page advances.
    constexpr TQRLength roundedToTenths() const
    {
        const int tenths = ((m_hundredths < 0 ? -m_hundredths : m_hundredths) + 5) / 10;
        return TQRLength(m_hundredths < 0 ? -tenths * 10 : tenths * 10);
    }

    constexpr TQRLength &operator+=(TQRLength other)
    {
        m_hundredths += other.m_hundredths;
        return *this;
    }
    constexpr TQRLength &operator-=(TQRLength other)
    {
        m_hundredths -= other.m_hundredths;
        return *this;
    }
    friend constexpr TQRLength operator+(TQRLength a, TQRLength b) { return a += b; }
    friend constexpr TQRLength operator-(TQRLength a, TQRLength b) { return a -= b; }
    friend constexpr bool operator==(TQRLength a, TQRLength b)
    {
        return a.m_hundredths == b.m_hundredths;
    }
    friend constexpr bool operator!=(TQRLength a, TQRLength b) { return !(a == b); }
    friend constexpr bool operator<(TQRLength a, TQRLength b)
    {
        return a.m_hundredths < b.m_hundredths;
    }
    friend constexpr bool operator>(TQRLength a, TQRLength b) { return b < a; }
    friend constexpr bool operator<=(TQRLength a, TQRLength b) { return !(b < a); }
    friend constexpr bool operator>=(TQRLength a, TQRLength b) { return !(a < b); }

private:
    constexpr explicit TQRLength(int hundredths)
        : m_hundredths(hundredths)
    {
    }

    int m_hundredths = 0;
};

// A layout written as it is measured: 9.53_mm, 10_mm.
constexpr TQRLength operator""_mm(long double mm)
{
    return TQRLength::fromMm(double(mm));
}

constexpr TQRLength operator""_mm(unsigned long long mm)
{
    return TQRLength::fromHundredths(int(mm * 100));
}
