/*
 * Writes run reports, progress and shell output as JSON text. Each to_json hands its value to
 * text_of, which creates the writer, calls the matching write_json and takes the finished text.
 * The reports share write_outputs for their first members, and the lists inside them go through
 * write_list, which calls the write_json of each element. The order of the key calls is the order
 * of the members in the text.
 */
#include "foundation/json.hpp"
#include "record_json.hpp"
#include "workflow_engine/flow_run.hpp"
#include "workflow_engine/run.hpp"
#include "workflow_engine/shell.hpp"

namespace workflow_engine {

namespace json = foundation::json;

void write_json(json::Writer& w, const OutputFile& file) {
  w.begin_object();
  w.key("path").string(file.path);
  w.key("bytes").unsigned_integer(file.bytes);
  // Null when no single input stands behind the file, as for the archive or PDF that a closing
  // step makes.
  w.key("source").string_or_null(file.source);
  w.end_object();
}

void write_json(json::Writer& w, const ItemError& error) {
  w.begin_object();
  w.key("path").string(error.path);
  w.key("message").string(error.message);
  w.end_object();
}

namespace {

using detail::text_of;

// Plain strings have no write_json of their own, so write_list cannot serve them.
void write_strings(json::Writer& w, const std::vector<std::string>& items) {
  w.begin_array();
  for (const std::string& s : items) w.string(s);
  w.end_array();
}

// The members both reports begin with.
template <class Report>
void write_outputs(json::Writer& w, const Report& report) {
  // The caller must have opened the object already, and closes it after adding the members of its
  // own report.
  w.key("outputDir").string(report.output_dir);
  w.key("outputs");
  detail::write_list(w, report.outputs);
  w.key("errors");
  detail::write_list(w, report.errors);
}

}  // namespace

void write_json(json::Writer& w, const RunReport& report) {
  w.begin_object();
  write_outputs(w, report);
  w.key("skipped");
  write_strings(w, report.skipped);
  w.key("bytesBefore").unsigned_integer(report.bytes_before);
  w.key("bytesAfter").unsigned_integer(report.bytes_after);
  w.key("cancelled").boolean(report.cancelled);
  w.end_object();
}

void write_json(json::Writer& w, const RunProgress& progress) {
  w.begin_object();
  // Counts the steps finished before the one named in "current", so a run starts at 0 and "done"
  // equals "total" only in its last message.
  w.key("done").unsigned_integer(progress.done);
  w.key("total").unsigned_integer(progress.total);
  w.key("current").string(progress.current);
  w.end_object();
}

std::string to_json(const RunReport& report) {
  return text_of(report);
}

std::string to_json(const RunProgress& progress) {
  return text_of(progress);
}

namespace flow {

void write_json(json::Writer& w, const ShellOutput& output) {
  w.begin_object();
  w.key("stdout").string(output.standard_output);
  w.key("stderr").string(output.standard_error);
  w.key("code");
  detail::write_or_null(w, output.code);
  w.key("durationMs").unsigned_integer(output.duration_ms);
  w.key("timedOut").boolean(output.timed_out);
  w.end_object();
}

void write_json(json::Writer& w, const FlowReport& report) {
  w.begin_object();
  write_outputs(w, report);
  w.key("logs");
  write_strings(w, report.logs);
  w.key("cancelled").boolean(report.cancelled);
  w.end_object();
}

std::string to_json(const ShellOutput& output) {
  return text_of(output);
}

std::string to_json(const FlowReport& report) {
  return text_of(report);
}

}  // namespace flow
}  // namespace workflow_engine
