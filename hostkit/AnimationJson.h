#pragma once
// The parameter record as a JSON document people can read and write: layers, effects by
// catalogue name and id, parameters by label with their static values or keys. Converting a
// record to JSON and back gives the same packed bytes.
#include "model/VideoFilterParameter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {
// Document text for the record, indented.
std::string RecordToJson(const CVideoFilterParameter& record);
// Builds a record from document text, checked against the effect catalogue. On failure the
// record is left as it was and error names the JSON path and what is allowed there.
bool RecordFromJson(const std::string& text, CVideoFilterParameter& record, std::string& error);
// The packed form of a document; false with error set as for RecordFromJson.
bool PackageFromJson(const std::string& text, std::vector<std::uint8_t>& packed,
                     std::string& error);
// A file read as a JSON animation: named *.json, or its text starts like a JSON object.
bool IsAnimationJson(const std::string& path, const std::vector<std::uint8_t>& bytes);
// True when the bytes look like a JSON document rather than a package.
bool LooksLikeJson(const std::uint8_t* bytes, std::size_t size);
} // namespace hostkit
