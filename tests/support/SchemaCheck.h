// Checks JSON values against a JSON Schema, for the keywords the documented
// schemas of lorvik-check and of the page use. A keyword it does not know is
// a failure, so that a schema cannot say more than is checked.
#pragma once

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

namespace lorvik::test {

// Walks a JSON Schema and a value side by side and returns the first problem it meets as text, or
// an empty string. The two Violation overloads pick the starting node, the root or one definition,
// and pass it to Check with an empty path. Check applies that node's keywords, calling itself for
// subschemas and lengthening the path as it descends, while Resolve turns a reference into a node
// of m_root. An invalid value gives text, whereas a schema this code cannot handle raises an
// exception.
class Schema {
public:
    explicit Schema(nlohmann::json root) : m_root(std::move(root)) {}

    // Empty when value is valid; otherwise where and why it is not.
    std::string Violation(const nlohmann::json& value) const { return Check(m_root, value, ""); }
    // The same against one of the schema's $defs.
    std::string Violation(const nlohmann::json& value, const std::string& def) const {
        return Check(Resolve("#/$defs/" + def), value, "");
    }

private:
    static bool HasType(const nlohmann::json& value, const std::string& type) {
        if (type == "object") return value.is_object();
        if (type == "array") return value.is_array();
        if (type == "string") return value.is_string();
        // Goes by how the number is stored: 5 passes, 5.0 does not.
        if (type == "integer") return value.is_number_integer();
        if (type == "number") return value.is_number();
        if (type == "boolean") return value.is_boolean();
        if (type == "null") return value.is_null();
        throw std::invalid_argument("unknown type " + type);
    }

    // The result refers into m_root and lives as long as it does. What follows the prefix is one
    // key: "#/$defs/row" looks up "row", and a further slash would not descend.
    const nlohmann::json& Resolve(const std::string& ref) const {
        const std::string prefix = "#/$defs/";
        if (ref.rfind(prefix, 0) != 0) throw std::invalid_argument("unsupported $ref " + ref);
        return m_root.at("$defs").at(ref.substr(prefix.size()));
    }

    // Keywords combine as "and", so an empty schema object accepts any value. A keyword for
    // another kind of value passes; only "type" or "enum" rejects the wrong kind. The path reads
    // like "/rows/0/name".
    std::string Check(const nlohmann::json& schema, const nlohmann::json& value, const std::string& where) const {
        static const std::set<std::string> kAnnotations = {"$schema", "$id", "title", "description", "$defs"};
        for (const auto& [keyword, argument] : schema.items()) {
            if (kAnnotations.count(keyword)) continue;
            std::string problem;
            if (keyword == "$ref") {
                // The reference does not replace its neighbours: keywords beside it are applied
                // too.
                problem = Check(Resolve(argument.get<std::string>()), value, where);
            } else if (keyword == "type") {
                bool match = false;
                if (argument.is_string()) {
                    match = HasType(value, argument.get<std::string>());
                } else {
                    for (const auto& type : argument) match = match || HasType(value, type.get<std::string>());
                }
                if (!match) problem = where + ": not of type " + argument.dump();
            } else if (keyword == "enum") {
                bool found = false;
                for (const auto& allowed : argument) found = found || allowed == value;
                if (!found) problem = where + ": " + value.dump() + " not in " + argument.dump();
            } else if (keyword == "required") {
                if (value.is_object()) {
                    for (const auto& name : argument) {
                        if (!value.contains(name.get<std::string>())) problem = where + ": missing " + name.dump();
                    }
                }
            } else if (keyword == "properties") {
                if (value.is_object()) {
                    for (const auto& [name, sub] : argument.items()) {
                        if (value.contains(name)) problem = Check(sub, value.at(name), where + "/" + name);
                        // Without this stop, a later valid property would overwrite the problem
                        // with an empty string and hide it.
                        if (!problem.empty()) break;
                    }
                }
            } else if (keyword == "additionalProperties") {
                if (argument != false) throw std::invalid_argument("only additionalProperties: false is supported");
                if (value.is_object()) {
                    for (const auto& [name, sub] : value.items()) {
                        // Only "properties" in this same schema node counts; names declared behind
                        // a "$ref" or inside "anyOf" are unexpected here.
                        if (!schema.contains("properties") || !schema.at("properties").contains(name)) {
                            problem = where + ": unexpected " + name;
                        }
                    }
                }
            } else if (keyword == "items") {
                if (value.is_array()) {
                    for (std::size_t i = 0; i < value.size() && problem.empty(); ++i) {
                        problem = Check(argument, value[i], where + "/" + std::to_string(i));
                    }
                }
            } else if (keyword == "anyOf") {
                bool matched = false;
                // Stops at the first alternative that fits; the reasons the others failed are
                // dropped.
                for (const auto& alternative : argument) matched = matched || Check(alternative, value, where).empty();
                if (!matched) problem = where + ": " + value.dump() + " matches none of " + argument.dump();
            } else if (keyword == "minimum") {
                // The bound itself is allowed.
                if (value.is_number() && value.get<double>() < argument.get<double>()) problem = where + ": below minimum";
            } else if (keyword == "maximum") {
                if (value.is_number() && value.get<double>() > argument.get<double>()) problem = where + ": above maximum";
            } else if (keyword == "pattern") {
                // The search is unanchored: "[0-9]+" accepts "ab12" unless the pattern has ^ and
                // $.
                if (value.is_string() && !std::regex_search(value.get<std::string>(), std::regex(argument.get<std::string>()))) {
                    problem = where + ": " + value.dump() + " does not match " + argument.get<std::string>();
                }
            } else {
                // Raised only when the walk gets here: a subschema for a property absent from the
                // value is not visited.
                throw std::invalid_argument("schema keyword not supported by this check: " + keyword);
            }
            if (!problem.empty()) return problem;
        }
        return {};
    }

    nlohmann::json m_root;
};

}  // namespace lorvik::test
