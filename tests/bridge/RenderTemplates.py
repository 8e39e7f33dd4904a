"""Renders Home Assistant value templates as its MQTT integration does, for the discovery test.

Standard input: one JSON object a line, {"template": ..., "payload": ...}. Standard output:
one JSON object a line in the same order, {"value": ...} with what the template rendered, or
{"error": ...} saying why it could not.

Home Assistant renders an MQTT template with Jinja in a sandbox, the message as `value` and,
when it is JSON, parsed as `value_json`, and strips the result. A name the template reads that
the payload does not have is an error here (Home Assistant renders it as nothing and logs a
warning), so that a misspelt field fails the test instead of showing nothing.
"""

import json
import sys

import jinja2
from jinja2.sandbox import ImmutableSandboxedEnvironment


def render(environment, template, payload):
    variables = {"value": payload}
    try:
        variables["value_json"] = json.loads(payload)
    except ValueError:
        pass
    return environment.from_string(template).render(**variables).strip()


def main():
    environment = ImmutableSandboxedEnvironment(undefined=jinja2.StrictUndefined)
    for line in sys.stdin:
        request = json.loads(line)
        try:
            answer = {"value": render(environment, request["template"], request["payload"])}
        except Exception as error:  # what Home Assistant would log instead of a state
            answer = {"error": f"{type(error).__name__}: {error}"}
        print(json.dumps(answer), flush=False)


if __name__ == "__main__":
    main()
