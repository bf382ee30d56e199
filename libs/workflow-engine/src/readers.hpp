// The record readers with positions kept, shared by the readers of the records that hold them.
#pragma once

#include "foundation/json.hpp"
#include "workflow_engine/droplet.hpp"
#include "workflow_engine/flow_step.hpp"
#include "workflow_engine/output.hpp"
#include "workflow_engine/step.hpp"
#include "workflow_engine/workflow.hpp"

namespace workflow_engine::detail {

OutputTarget output_target_from(const foundation::json::Value& v);
Step step_from(const foundation::json::Value& v);
flow::FlowStep flow_step_from(const foundation::json::Value& v);

}  // namespace workflow_engine::detail
