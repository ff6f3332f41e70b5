// The controls library; its widgets each have a unit of their own.
