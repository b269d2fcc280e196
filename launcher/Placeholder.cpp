// Replaced by the command-list runner.
namespace quarvo::launcher { int placeholder() { return 0; } }
