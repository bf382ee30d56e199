// Reads arbitrary bytes as every record of the droplet and workflow engine, from text and from
// the parsed value. Both readers must agree; a record that reads must write back to a text that
// reads to the same record and writes the same text again.
//
// From an empty corpus, random bytes rarely form a record, so most inputs are edits of a valid
// text made in code:
//   byte 0 below 0xC0: byte 1 picks the seed, byte 2 the share of it kept (255: all), and every
//                      further 3 bytes XOR one byte of it (16-bit position, value);
//   otherwise:         the bytes after byte 0 are the text itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"
#include "workflow_engine/builtins.hpp"
#include "workflow_engine/droplet.hpp"
#include "workflow_engine/flow_step.hpp"
#include "workflow_engine/output.hpp"
#include "workflow_engine/step.hpp"
#include "workflow_engine/validate.hpp"
#include "workflow_engine/workflow.hpp"

namespace json = foundation::json;
namespace we = workflow_engine;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

template <class T>
std::string write(const T& value) {
  json::Writer w;
  write_json(w, value);
  return w.take();
}

// The record or the bare message, from both readers, which must agree.
template <class T, class Parse, class Read>
void exercise(std::string_view text, const json::Value& v, Parse parse, Read read) {
  std::optional<T> from_text;
  std::string text_error;
  try {
    from_text = parse(text);
  } catch (const json::Error& e) {
    text_error = e.message();
    check(!text_error.empty() && e.line() > 0);
  }
  std::optional<T> from_value;
  try {
    from_value = read(v);
  } catch (const json::Error& e) {
    check(e.message() == text_error && e.line() == 0);
  }
  check(from_text.has_value() == from_value.has_value());
  if (!from_text) return;
  check(*from_text == *from_value);
  std::string written = write(*from_text);
  T back = parse(written);
  check(back == *from_text);
  check(write(back) == written);
}

void labels_and_checks(const we::Droplet& d) {
  for (const we::Step& s : d.steps) check(!s.label().empty());
  try {
    we::validate(d);
  } catch (const we::WorkflowError& e) {
    check(e.what()[0] != '\0');
  }
}

void labels_and_checks(const we::flow::Workflow& wf) {
  for (const we::flow::FlowStep& s : wf.steps) check(!s.label().empty());
  try {
    we::flow::validate_workflow(wf);
  } catch (const we::WorkflowError& e) {
    check(e.what()[0] != '\0');
  }
}

const std::vector<std::string>& seeds() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> out;
    std::vector<we::Droplet> droplets = we::builtin_droplets();
    std::vector<we::flow::Workflow> workflows = we::flow::builtin_workflows();
    out.push_back(we::to_json(droplets));
    out.push_back(we::flow::to_json(workflows));
    for (const we::Droplet& d : droplets) {
      out.push_back(we::to_json(d));
      for (const we::Step& s : d.steps) out.push_back(write(s));
    }
    for (const we::flow::Workflow& wf : workflows) {
      out.push_back(we::flow::to_json(wf));
      for (const we::flow::FlowStep& s : wf.steps) out.push_back(write(s));
    }
    out.push_back(R"({"path":"~/Out","type":{"folder":null},"x":[1,2]})");
    out.push_back(R"(["d","N","","",{"any":null},[["zip","A"]],["folder","/o"],false])");
    out.push_back(R"(["w","N","","",[["shell","input","ls {files}",true],["copyTo","all","~"]]])");
    out.push_back(R"({"type":"cleanText","action":"text.clean","source":{"all":{}}})");
    return out;
  }();
  return all;
}

std::string make_text(const std::uint8_t* data, std::size_t size) {
  if (size >= 3 && data[0] < 0xC0) {
    std::string text = seeds()[data[1] % seeds().size()];
    for (std::size_t i = 3; i + 2 < size; i += 3) {
      const std::size_t pos = (data[i] | (data[i + 1] << 8)) % text.size();
      text[pos] = static_cast<char>(text[pos] ^ data[i + 2]);
    }
    if (data[2] != 255) text.resize(text.size() * data[2] / 255);
    return text;
  }
  if (size == 0) return {};
  return std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = make_text(data, size);
  json::Value v;
  try {
    v = json::parse(text);
  } catch (const json::Error&) {
    return 0;
  }
  exercise<we::OutputTarget>(text, v, we::parse_output_target, we::read_output_target);
  exercise<we::Step>(text, v, we::parse_step, we::read_step);
  exercise<we::flow::FlowStep>(text, v, we::flow::parse_flow_step, we::flow::read_flow_step);
  exercise<we::Droplet>(text, v, we::parse_droplet, we::read_droplet);
  exercise<we::flow::Workflow>(text, v, we::flow::parse_workflow, we::flow::read_workflow);
  try {
    for (const we::Droplet& d : we::read_droplets(v)) labels_and_checks(d);
  } catch (const json::Error&) {
  }
  try {
    for (const we::flow::Workflow& wf : we::flow::read_workflows(v)) labels_and_checks(wf);
  } catch (const json::Error&) {
  }
  return 0;
}
