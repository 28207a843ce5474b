#pragma once
// The math applied to the readings of a running measurement: fixed offset,
// offset, scale factor, dBm with a dB offset, normalisation against a
// reference, density over a beam area, a moving average over whole
// intervals, and statistics. Optional numbers are NaN while their function
// is off; setters turn values they reject into NaN.

#include <boost/circular_buffer.hpp>
#include <cstdint>
#include <variant>

#include "core/Sample.h"

namespace Density {
struct Rectangle {
    double a;  // sides in mm
    double b;
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};
struct Circle {
    double diameter;  // mm
    friend bool operator==(const Circle&, const Circle&) = default;
};
}  // namespace Density

using DensityShape = std::variant<std::monostate, Density::Rectangle, Density::Circle>;

class CalculationFunction {
public:
    struct Statistics {
        double minimum;
        double maximum;
        double standardDeviation;
        double mean;
        std::uint64_t count;
        std::uint64_t overrangeCount;
    };

    // The sums behind the statistics; the data logger keeps its own.
    class StatisticsSums {
    public:
        StatisticsSums() { reset(); }
        void reset();
        // Status 0 counts the value; an out-of-range status counts one overrange.
        void add(double value, std::uint32_t status);
        Statistics result() const;

    private:
        double m_sum;
        double m_sumOfSquares;
        std::uint64_t m_count;
        double m_minimum;
        double m_maximum;
        std::uint64_t m_overrangeCount;
    };

    CalculationFunction();

    void onSample(const Sample& sample);
    void tick();

    double processedValue(double x) const { return process(x, true); }
    // The same without the offset: for range and scale values.
    double processedRangeValue(double x) const { return process(x, false); }
    Sample latestSample() const { return m_sample; }
    Sample processedReading() const;

    double offset() const { return m_offset; }
    double fixedOffset() const { return m_fixedOffset; }
    double scaleFactor() const { return m_scaleFactor; }
    double reference() const { return m_reference; }
    double dbOffset() const { return m_dbOffset; }
    bool isDbmOn() const { return m_dBmOn; }
    DensityShape density() const { return m_density; }
    double densityArea() const { return m_densityArea; }
    Statistics statistics() const;
    std::uint32_t averageIntervals() const { return m_averageIntervals; }
    double average() const { return m_average; }
    bool statisticsOn() const { return m_statisticsOn; }

    void setOffset(double x) { m_offset = x; }
    void applyOffset();
    void setFixedOffset(double x);
    void applyFixedOffset();
    void setScaleFactor(double x);
    void setReference(double x);
    void applyReference();
    void setDbm(bool on);
    void setDbOffset(double x);
    void applyDbOffset();
    void setDensity(const DensityShape& shape);
    void setAverageIntervals(int intervals);
    void resetAverage();
    void setStatisticsOn(bool on) { m_statisticsOn = on; }
    void resetStatistics();

    // Which functions a measuring mode allows. fixedOffsetStatus and
    // referenceStatus give 0 not available, 1 available with the value saved
    // under savedMode, 2 available but a saved value does not apply.
    static int averageStatus(int mode, int headType);
    static int fixedOffsetStatus(int mode, int savedMode, int headType);
    static int referenceStatus(int mode, int savedMode, bool dBm);
    static int densityStatus(int mode, bool dBm);

private:
    struct Interval {
        double sum = 0;
        std::uint32_t count = 0;
    };
    struct AverageSum {
        double sum = 0;
        std::uint32_t count = 0;
        std::uint32_t positiveInfinities = 0;
        std::uint32_t negativeInfinities = 0;
    };
    double process(double x, bool withOffset) const;
    double currentReading() const;
    void addToSum(const Interval& interval, int sign);

    Sample m_sample;
    double m_offset;
    double m_fixedOffset;
    double m_scaleFactor;
    double m_reference;
    bool m_dBmOn = false;
    double m_dbOffset;
    DensityShape m_density;
    double m_densityArea;
    std::uint32_t m_averageIntervals = 0;
    boost::circular_buffer<Interval> m_averageWindow;
    AverageSum m_averageSum;
    double m_average;
    StatisticsSums m_statistics;
    bool m_statisticsOn = false;
};
