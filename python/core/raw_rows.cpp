#include "raw_rows.h"

#include <stdexcept>

#include "instrument/instrument.h"
#include "raw_input/raw_data_file.h"
#include "station_inputs.h"

namespace varometpy {

records::RawData RawRowAt(const RawColumns& columns, std::size_t i) {
    records::RawData row;
    row.Timestamps = DateTimeFromNanoseconds(columns.time[i]);
    row.Timezone = columns.timezone[i];
    row.Pressure = columns.pressure[i];
    row.External_Temperature = columns.ambientTemperature[i];
    row.Internal_Temperature = columns.internalTemperature[i];
    row.External_Humidity = columns.ambientHumidity[i];
    row.Internal_Humidity = columns.internalHumidity[i];
    const auto first = columns.voltages.begin() + static_cast<std::ptrdiff_t>(i * columns.channels);
    row.Channel_Voltage.assign(first, first + static_cast<std::ptrdiff_t>(columns.channels));
    return row;
}

void AppendRawRow(RawColumns& columns, const records::RawData& row) {
    if (columns.rows() == 0 && columns.channels == 0) columns.channels = row.Channel_Voltage.size();
    if (row.Channel_Voltage.size() != columns.channels)
        throw std::logic_error("raw rows with different channel counts");
    columns.time.push_back(NanosecondsOf(row.Timestamps));
    columns.timezone.push_back(row.Timezone);
    columns.pressure.push_back(row.Pressure);
    columns.ambientTemperature.push_back(row.External_Temperature);
    columns.internalTemperature.push_back(row.Internal_Temperature);
    columns.ambientHumidity.push_back(row.External_Humidity);
    columns.internalHumidity.push_back(row.Internal_Humidity);
    columns.voltages.insert(columns.voltages.end(), row.Channel_Voltage.begin(), row.Channel_Voltage.end());
}

RawColumns ReadRawFile(const std::string& path, records::InstrumentKind kind) {
    raw_input::RawDataReader reader(path, kind);
    auto checked = reader.Check();
    if (auto* e = std::get_if<records::Error>(&checked)) throw std::runtime_error(e->text);
    RawColumns columns;
    columns.channels = instrument::RawFileLayoutOf(kind).voltages;
    for (std::size_t i = std::get<std::size_t>(checked); i > 0; --i) {
        raw_input::CheckedRow row;
        if (auto error = reader.Next(row)) throw std::runtime_error(error->text);
        AppendRawRow(columns, row.row);
    }
    return columns;
}

}  // namespace varometpy
