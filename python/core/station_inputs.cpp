#include "station_inputs.h"

#include <chrono>
#include <stdexcept>

#include "station/calibration_file.h"
#include "station/user_settings.h"

namespace varometpy {

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

// The ozone climatology's site index of a batch run (batch/process_data.cpp).
constexpr std::int64_t kCurrentVMET = 0;

template <typename T>
T valueOrThrow(std::variant<T, records::Error>&& read) {
    if (auto* e = std::get_if<records::Error>(&read)) throw std::runtime_error(e->text);
    return std::get<T>(std::move(read));
}

}  // namespace

InstrumentCalibration ReadCalibration(const std::filesystem::path& path) {
    auto calibration = valueOrThrow(station::ReadCalibrationFile(path));
    auto described = instrument::DescribeInstrument(calibration.SerialNumber);
    return {std::move(calibration), std::move(described)};
}

Site ReadSite(const std::filesystem::path& path) {
    const auto settings = valueOrThrow(station::ReadSettingsFile(path));
    return {settings.Latitude, settings.Longitude, settings.Altitude};
}

std::shared_ptr<Tables> LoadTables(const std::filesystem::path& path, const Site& site,
                                   const InstrumentCalibration& calibration) {
    auto loaded = std::make_shared<Tables>();
    loaded->tables = valueOrThrow(
        reference_data::LoadDataFrom(path, {site.latitude}, {site.longitude}, calibration.instrument.kind));
    loaded->site = site;
    loaded->kind = calibration.instrument.kind;
    return loaded;
}

forward_model::RowContext ContextOf(const InstrumentCalibration& calibration, const Site& site, const Tables& tables,
                                records::GeoLocation& location) {
    // The tables hold the ozone climatology of the site they were loaded for.
    if (tables.site.latitude != site.latitude || tables.site.longitude != site.longitude)
        throw std::invalid_argument("the reference tables were loaded for another site");
    if (tables.kind != calibration.instrument.kind)
        throw std::invalid_argument("the reference tables were loaded for the " +
                                    std::string(records::KindName(tables.kind)) + " instrument");
    location = records::GeoLocation{site.latitude, site.longitude, site.altitude, 0};
    return forward_model::RowContext{calibration.instrument, tables.tables, calibration.calibration, location,
                                 kCurrentVMET};
}

records::DateTime DateTimeFromNanoseconds(std::int64_t nanoseconds) {
    constexpr std::int64_t perDay = kSecondsPerDay * kNanosecondsPerSecond;
    std::int64_t days = nanoseconds / perDay;
    std::int64_t rest = nanoseconds % perDay;
    if (rest < 0) {
        rest += perDay;
        --days;
    }
    // FromFields carries the day count over months and years.
    return records::DateTime::FromFields(1970, 1, 1 + days, 0, 0, rest / kNanosecondsPerSecond,
                                         rest % kNanosecondsPerSecond);
}

std::int64_t NanosecondsOf(const records::DateTime& t) {
    using namespace std::chrono;
    const sys_days day{year_month_day{year(static_cast<int>(t.Year())), month(static_cast<unsigned>(t.Month())),
                                      std::chrono::day(static_cast<unsigned>(t.Day()))}};
    const std::int64_t seconds = day.time_since_epoch().count() * kSecondsPerDay + t.Hour() * 3600 +
                                 t.Minute() * 60 + t.Second();
    return seconds * kNanosecondsPerSecond + t.Nanosecond();
}

}  // namespace varometpy
