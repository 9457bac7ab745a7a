#pragma once

// The commands of tarvel-cli. Each takes the arguments after its name and returns the exit
// status; a malformed command line raises OptionParserExit, a failure of the work an error.

#include <QStringList>

namespace tarvel::cli {

int run_measure(const QStringList& arguments);
int run_compare(const QStringList& arguments);
int run_plan_info(const QStringList& arguments);
int run_plan_validate(const QStringList& arguments);
int run_plan_convert(const QStringList& arguments);
int run_plan_compare(const QStringList& arguments);
int run_ports(const QStringList& arguments);
int run_mux_info(const QStringList& arguments);
int run_mux_switch(const QStringList& arguments);
int run_plan_scan(const QStringList& arguments);
int run_plan_learn(const QStringList& arguments);
int run_search(const QStringList& arguments);
int run_results_list(const QStringList& arguments);
int run_results_show(const QStringList& arguments);
int run_results_stats(const QStringList& arguments);
int run_results_sync(const QStringList& arguments);

}  // namespace tarvel::cli
